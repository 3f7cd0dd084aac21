#pragma once

#include <functional>
#include <string>

namespace hvx {

class Autostart;
class Clock;
class Processes;
class Shell;

// What the settings sheet and the extension dialog need from the program around them.
struct SettingsDeps {
    std::string installDir; // ends in "/"
    Processes& processes;   // the syntax test
    Shell& shell;           // pages, folders and files shown with the desktop's programs
    Autostart& autostart;   // the login entry of the basic page
    const Clock& clock;     // the syntax test's time limit
    // Runs a monitor command (3: restart Apache after "Update"); may be empty.
    std::function<void(int)> runCommand;
};

} // namespace hvx

#pragma once

#include <string>

namespace hvx {

// The autostart entry that starts a program when the user's desktop session begins:
// "$XDG_CONFIG_HOME/autostart/<name>.desktop" (default ~/.config/autostart).
class XdgAutostart {
public:
    // The entry file for `valueName` ("Halvex 5" gives "Halvex 5.desktop").
    static std::string EntryPath(const std::string& valueName);

    // On: writes the entry with Exec = `programPath` (quoted as desktop entries require).
    // Off: removes it. Returns false when the folder or file cannot be written; a missing
    // entry when switching off is not a failure.
    static bool SetAutoRun(const std::string& valueName, bool on, const std::string& programPath);
};

// SetAutoRun for the running program.
bool SetAutoRun(const std::string& valueName, bool on);

} // namespace hvx

#pragma once

#include <string>
#include <vector>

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
    // The same with a whole command (program and arguments), each quoted in the Exec line.
    static bool SetAutoRun(const std::string& valueName, bool on,
                           const std::vector<std::string>& command);

    // What the login entry runs for the running program: the launcher that started it
    // ($HALVEX_LAUNCHER, set by the packaged "halvex5", so the entry survives package
    // upgrades and runs what the menu entry runs; with the install directory it was given
    // in $HALVEX_INSTALL_DIR), else the program itself.
    static std::vector<std::string> StartCommand(const std::string& programPath);
};

// SetAutoRun for the running program.
bool SetAutoRun(const std::string& valueName, bool on);

} // namespace hvx

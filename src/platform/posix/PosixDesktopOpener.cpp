/*
 * Tells whether a graphical session is reachable and hands a path to xdg-open, launched hidden.
 */
#include "platform/posix/PosixDesktopOpener.h"

#include <cstdlib>

namespace hvx {

namespace {

// A variable set to an empty string counts as unset.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

bool PosixDesktopOpener::HasDisplay() const {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool PosixDesktopOpener::Open(const std::string& path, std::string& reason) {
    LaunchOptions options;
    options.hidden = true;
    // Success means only that xdg-open started; whether it could open the path is not checked.
    const unsigned err = m_processes.SpawnArgv({"xdg-open", path}, options, nullptr);
    if (err != 0) {
        reason = "xdg-open cannot be started (error " + std::to_string(err) + ")";
        return false;
    }
    return true;
}

} // namespace hvx

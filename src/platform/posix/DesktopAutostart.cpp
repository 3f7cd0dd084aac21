/*
 * Turns the settings sheet's autostart switch on or off by handing it straight to the XDG
 * autostart helper.
 */
#include "platform/posix/DesktopAutostart.h"

#include "platform/posix/XdgAutostart.h"

namespace hvx {

bool DesktopAutostart::SetAutoRun(const std::string& valueName, bool on) {
    return hvx::SetAutoRun(valueName, on);
}

} // namespace hvx

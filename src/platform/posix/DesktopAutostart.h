#pragma once

#include "core/settings/Autostart.h"

namespace hvx {

// The login autostart entry of the running program, as the settings sheet sets it: an XDG
// autostart desktop entry.
class DesktopAutostart : public Autostart {
public:
    bool SetAutoRun(const std::string& valueName, bool on) override;
};

} // namespace hvx

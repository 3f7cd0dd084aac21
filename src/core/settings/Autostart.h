#pragma once

#include <string>

namespace hvx {

// The desktop's "start when I log in" entry for the monitor.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Sets (on) or removes (off) the entry named `valueName`; false when it cannot be
    // written. Removing a missing entry is no failure.
    virtual bool SetAutoRun(const std::string& valueName, bool on) = 0;
};

} // namespace hvx

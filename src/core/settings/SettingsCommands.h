#pragma once

#include "core/monitor/MonitorCommands.h"

namespace hvx {

// Monitor command ids that the settings sheet and the extension dialog use or answer
// (kCommandServerSettings and kCommandPhpExtensions come with the monitor's ids).
inline constexpr int kCommandRestartApache = kCommandApacheRestart; // after "Update"
inline constexpr int kCommandOpenSettings = kCommandSettings;       // the window's button

} // namespace hvx

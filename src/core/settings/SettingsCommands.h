#pragma once

namespace hvx {

// Monitor command ids that the settings sheet and the extension dialog use or answer.
inline constexpr int kCommandRestartApache = 3;
inline constexpr int kCommandOpenSettings = 4;     // the monitor window's settings button
inline constexpr int kCommandServerSettings = 132; // tray menu "Server Settings"
inline constexpr int kCommandPhpExtensions = 189;  // tray menu "PHP Extension Settings"

} // namespace hvx

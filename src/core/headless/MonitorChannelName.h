#pragma once

#include <string>
#include <string_view>

namespace hvx {

// The stem of the single-instance channel's files (lock and socket) for the monitor of
// one install directory of one user: "Halvex5-<uid>-<16 hex digits>". The digits are a
// hash of the directory's real path, so each install directory has a monitor of its own
// and every way of naming one directory (links, "..") reaches the same monitor, while the
// name stays short enough for a socket path in any runtime folder.
std::string MonitorChannelName(unsigned userId, std::string_view realInstallDir);

} // namespace hvx

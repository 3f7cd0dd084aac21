#pragma once

#include "core/headless/MonitorCommandLine.h"

#include <optional>
#include <string>

namespace hvx {

// The modes of Halvex5 that need no window toolkit: a bad command line, --help, --version,
// --mysql-password, --update and the client of a running monitor (--status, --start,
// --stop, --restart). Every mode writes files through the locked, flushed replacement set
// up here. Returns the exit code of such a mode; nothing for the window and --headless,
// with the private runtime folder they share in `runtimeDir`.
std::optional<int> RunCommandLineMode(const MonitorCommandLine& commandLine,
                                      std::string& runtimeDir);

// The name the running monitor's channel files (lock and socket) carry in the runtime
// folder: one monitor per user and install directory. The program's path comes from
// /proc/self/exe, so the directory is its real path however the program was called.
std::string ThisMonitorChannelName();

} // namespace hvx

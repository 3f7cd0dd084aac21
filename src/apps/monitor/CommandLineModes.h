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

} // namespace hvx

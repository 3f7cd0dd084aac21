#pragma once

#include "platform/posix/PosixProcesses.h"

#include <string>
#include <vector>

namespace hvx {

// Starts `program --headless --no-autostart` in a session of its own (out of reach of the
// terminal's signals; the command line that launches it starts only the servers it was
// asked for), its standard output and error appended to the first of `logCandidates` that
// can be written. False with the reason in `error` when no log can be written or the
// program cannot be started; `logPath` names the log used.
bool LaunchHeadlessMonitor(PosixProcesses& processes, const std::string& program,
                           const std::vector<std::string>& logCandidates, std::string& logPath,
                           std::string& error);

} // namespace hvx

#include "platform/posix/HeadlessLauncher.h"

#include <fcntl.h>
#include <unistd.h>

namespace hvx {

bool LaunchHeadlessMonitor(PosixProcesses& processes, const std::string& program,
                           const std::vector<std::string>& logCandidates, std::string& logPath,
                           std::string& error) {
    logPath.clear();
    for (const std::string& candidate : logCandidates) {
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            logPath = candidate;
            break;
        }
    }
    if (logPath.empty()) {
        error = "cannot write " + (logCandidates.empty() ? std::string("a log") : logCandidates[0]);
        return false;
    }
    LaunchOptions options;
    options.hidden = false; // the shell below sends the output to the log
    int pid = 0;
    const unsigned err = processes.SpawnArgv(
        {"/bin/sh", "-c", "exec \"$0\" --headless --no-autostart >>\"$1\" 2>&1", program, logPath},
        options, &pid);
    if (err != 0) {
        error = "cannot run " + program + " (error " + std::to_string(err) + ")";
        return false;
    }
    return true;
}

} // namespace hvx

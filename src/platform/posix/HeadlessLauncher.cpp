#include "platform/posix/HeadlessLauncher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace hvx {

bool LaunchHeadlessMonitor(PosixProcesses& processes, const std::string& program,
                           const std::vector<std::string>& logCandidates, std::string& logPath,
                           std::string& error) {
    logPath.clear();
    for (const std::string& candidate : logCandidates) {
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a log of this user's own, and closed to others (an older one may be open).
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
                        ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0))) {
            ::close(fd);
            continue;
        }
        if (fd >= 0) {
            // On a full disk the log stays empty, and so would the monitor's reasons (its
            // first run cannot write the configuration either): say so now.
            struct statvfs disk {};
            const bool full = ::fstatvfs(fd, &disk) == 0 &&
                              (::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) == 0;
            ::close(fd);
            if (full) {
                error = "cannot write " + candidate + ": " + std::strerror(ENOSPC);
                return false;
            }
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

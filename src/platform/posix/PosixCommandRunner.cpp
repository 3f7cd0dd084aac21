/*
 * Starts argv[0], searched on PATH, with stdin from /dev/null and stdout and stderr on one pipe.
 * It collects that pipe until it closes or the deadline passes, then reaps the child. The child
 * leads its own process group, so a timeout kills the whole group, including any helpers it
 * started. A run that cannot start returns exitCode -1 and no output.
 */
#include "platform/posix/PosixCommandRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hvx {

CommandRun RunCommand(const std::vector<std::string>& argv, unsigned timeoutMs) {
    CommandRun run;
    if (argv.empty())
        return run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGPIPE goes back to its default action in the child, even when this process ignores it.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's write end must close so that read reports end of file once the child and
    // everything it started have closed theirs.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // With timeoutMs 0 this holds at once, and the group is killed before any output is read.
        if (left <= 0) {
            run.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int pr = poll(&p, 1, static_cast<int>(left));
        if (pr < 0 && errno == EINTR)
            continue;
        if (pr <= 0)
            continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // The output closed: the program is ending (or was killed); wait for it, bounded.
    for (int i = 0; i < 400; ++i) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // After a time-limit kill the exit code stays -1; death by a signal also gives -1.
            if (!run.timedOut)
                run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (r < 0)
            return run;
        usleep(5000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    run.timedOut = true;
    return run;
}

} // namespace hvx

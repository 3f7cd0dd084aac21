#pragma once

#include "core/system/ProcessInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace hvx {

struct LaunchOptions {
    std::string workingDir; // empty: the caller's own
    std::string title;      // the console title the process would get; informational
    bool hidden = true;     // hidden: no terminal, no input, output discarded
    std::string outputPath; // when set: stdout and stderr go to this file (created or
                            // truncated) instead
    // Hidden only: what the process prints is kept (the first 64 KB) for TakeChildExit
    // instead of being discarded.
    bool keepOutput = false;
    // "NAME=value" entries added to (or replacing in) the inherited environment. Secrets
    // for a program go here, never on its command line, which every user can read.
    std::vector<std::string> environment{};
    // Hidden only: what the process reads on its standard input (instead of nothing). Like
    // the environment, a place for what must not stand on a command line.
    std::string input{};
};

// How a process of ours ended.
struct ChildExit {
    int exitCode = -1;  // the exit status; 128 + the signal number when a signal ended it
    std::string output; // what it printed, when launched with keepOutput
};

// Starting and watching processes. Command lines follow the Windows rules: the program
// is the first word (quoted, or the shortest run of unquoted words naming a file),
// "X.exe" runs "X.exe" or else "X" in the same folder, a ".bat" file runs through
// /bin/sh, and the arguments are split as the C runtime splits them.
class Processes {
public:
    virtual ~Processes() = default;

    // Starts a process; 0 on success with `info` filled (when given), else an error
    // code (2 file not found, 3 path not found, 5 access denied, 267 bad directory...).
    virtual unsigned CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                                   ProcessInfo* info) = 0;

    // Starts a process and forgets it (`show`: in sight, not hidden): 0 on success, else an
    // error code (2 file not found, 3 path not found, 11 not a program...).
    virtual unsigned StartDetached(const std::string& commandLine, bool show) = 0;

    // True while the process runs. Children of ours that ended are reaped here, so a
    // process that has ended but not yet been waited for counts as gone.
    virtual bool IsProcessAlive(int processId) = 0;

    // The running processes; false when the list cannot be taken.
    virtual bool ListProcesses(std::vector<ProcessEntry>& out) = 0;

    virtual void Sleep(unsigned ms) = 0;

    // How a process launched by CreateProcess with keepOutput ended: nothing while it
    // runs, for any other process, or once its end has been taken.
    virtual std::optional<ChildExit> TakeChildExit(int processId) {
        (void)processId;
        return std::nullopt;
    }

    // Runs `argv` (the program's path and its arguments, taken as they are) to its end, for
    // at most `timeoutMs`, and gives its exit code (-1: it could not start, or was ended at
    // the limit) and what it printed. Blocks: call it from slow work, not the UI thread.
    virtual ChildExit RunToEnd(const std::vector<std::string>& argv, unsigned timeoutMs) {
        (void)argv;
        (void)timeoutMs;
        return {-1, "programs cannot be run here"};
    }

    // Whose processes, running which programs, may be taken for servers of ours.
    virtual ProcessTrust ServerTrust() { return {}; }
    // The user id that owns `path`; -1 when it cannot be told.
    virtual int PathOwnerId(const std::string& path) {
        (void)path;
        return -1;
    }

    // Asks a process to end (force: at once, it cannot refuse); false when it cannot be
    // signalled (gone, or not ours to end).
    virtual bool EndProcess(int processId, bool force) {
        (void)processId;
        (void)force;
        return false;
    }
};

} // namespace hvx

#pragma once

#include "platform/posix/UniqueFd.h"

#include <optional>
#include <string>

namespace hvx {

// A lock file that names its holder, one item a line: the pid, the program's name, the
// host name, then the machine id and the boot id. Other programs (and the command line's
// tests) read the first line as the holder's pid.
//
// The file is made with O_EXCL, so of two processes that take a free lock exactly one
// wins, and its holder keeps an advisory flock on it for as long as it holds it. A lock is
// stale when its holder is gone: no process of that pid runs on this host, or the process
// of that pid runs another program than the one named (the pid was reused). A lock of a
// live holder is never stale, however old; one of another host is never judged stale
// here. A stale lock is replaced at once.
class PosixLockFile {
public:
    struct Holder {
        long long pid = 0;
        std::string program;
        std::string host;
    };
    enum class Outcome {
        Locked,        // this process holds the lock now
        HeldByAnother, // a live process (or one that cannot be judged) holds it
        Failed,        // the folder cannot hold the lock; the reason says why
    };

    explicit PosixLockFile(std::string path);
    // Lets go of the lock (Unlock).
    ~PosixLockFile();
    PosixLockFile(const PosixLockFile&) = delete;
    PosixLockFile& operator=(const PosixLockFile&) = delete;

    const std::string& Path() const { return m_path; }
    bool IsLocked() const { return m_fd.Valid(); }

    Outcome TryLock(std::string& reason);
    // The holder the file names now; nothing when there is no file or it names no pid.
    std::optional<Holder> ReadHolder() const;
    // True when the file at the path still names this process (nobody took it over).
    bool NamesThisProcess() const;
    // Removes the file, whoever holds it: a holder that never answers is taken over so.
    // Its flock goes with the old file; the next TryLock makes a new one.
    bool RemoveFile();
    // Lets go: removes the file if it still names this process, and drops the flock.
    void Unlock();

    // Whether `holder`, read from a lock file, is gone (see the class).
    static bool IsStale(const Holder& holder);
    // The name a lock file gives this process's program.
    static std::string ThisProgramName();

private:
    enum class Take { Done, Exists, Failed };
    Take Create(std::string& reason);
    // Removes the file when it is stale and still the one judged (two processes that find
    // the same stale lock do not remove each other's new one); true when it was removed.
    bool RemoveIfStale();

    std::string m_path;
    UniqueFd m_fd;
};

} // namespace hvx

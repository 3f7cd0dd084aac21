/*
 * Holds an exclusive flock on a lock file in the install folder for as long as the object lives;
 * the destructor's close releases it.
 */
#include "platform/posix/PosixUpdaterLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hvx {

PosixUpdaterLock::~PosixUpdaterLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

UpdaterLock::Outcome PosixUpdaterLock::TryAcquire(const std::string& installDir,
                                                  std::string& reason) {
    // A holder calling again succeeds without reopening.
    if (m_fd >= 0)
        return Outcome::Acquired;
    // No separator is added, so installDir must end in '/'.
    const std::string path = installDir + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = "cannot open " + path + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    // A lock file another user made first would let that user hold every update back.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        reason = path + " is not this user's own lock file";
        return Outcome::Failed;
    }
    // LOCK_NB fails at once instead of waiting. EWOULDBLOCK means another process holds the lock,
    // and reason is left untouched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Outcome::HeldByAnother;
        reason = "cannot lock " + path + ": " + std::strerror(error);
        return Outcome::Failed;
    }
    m_fd = fd;
    return Outcome::Acquired;
}

} // namespace hvx

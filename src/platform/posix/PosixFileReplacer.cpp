#include "platform/posix/PosixFileReplacer.h"

#include "core/common/PathParts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>

namespace hvx {

namespace {

constexpr int kMaxLinkHops = 40;

std::string Reason(int error) {
    return std::strerror(error);
}

// A file descriptor closed when the object goes.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Adopt(int fd) {
        Reset();
        m_fd = fd;
    }
    // Closes now and reports whether the close worked.
    bool Reset() {
        if (m_fd < 0)
            return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0;
    }

private:
    int m_fd;
};

// Follows symbolic links at the end of `path` (a link to a link, relative or absolute) to the
// file that is really to be written; that file need not exist yet.
bool ResolveLinks(std::string path, std::string& resolved, std::string& error) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = path;
            return true;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            error = path + ": " + Reason(errno);
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.empty() || target.front() != '/')
            target = ParentDir(path) + "/" + target;
        path = target;
    }
    error = path + ": " + Reason(ELOOP);
    return false;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string TemporaryName(const std::string& fileName) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = "." + fileName + ".";
    for (std::uint64_t v = rng(), i = 0; i < 16; ++i, v >>= 4)
        name += kHex[v & 0xF];
    return name + ".tmp";
}

bool LockWithin(int fd, int waitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= end) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Opens (creating it when missing) the folder's lock file: a regular file, no link, owned by
// this user or by the folder's owner, open to no one else. One of ours found open to others
// is closed again; any other is refused with the reason in `error`.
bool OpenLockFile(int dirFd, const std::string& folder, Fd& lockFd, std::string& error) {
    const std::string where = folder + "/" + PosixFileReplacer::kLockFileName;
    lockFd.Adopt(::openat(dirFd, PosixFileReplacer::kLockFileName,
                          O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!lockFd.Valid()) {
        error = "the lock file " + where + " cannot be opened: " + Reason(errno);
        return false;
    }
    struct stat st {};
    struct stat dir {};
    if (::fstat(lockFd.Get(), &st) != 0 || ::fstat(dirFd, &dir) != 0) {
        error = "the lock file " + where + " cannot be read: " + Reason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "the lock file " + where + " is not a regular file";
        return false;
    }
    const uid_t me = ::geteuid();
    if (st.st_uid != me && st.st_uid != dir.st_uid) {
        error = "the lock file " + where + " belongs to another user (uid " +
                std::to_string(st.st_uid) + ")";
        return false;
    }
    // Root writing in another user's folder leaves the lock file to that user, who will
    // write there again without root.
    if (me == 0 && st.st_uid == 0 && dir.st_uid != 0 && st.st_nlink == 1 &&
        ::fchown(lockFd.Get(), dir.st_uid, static_cast<gid_t>(-1)) != 0) {
        // Not fatal: the lock still works for this write; that user's own later writes
        // are told why when they cannot open it.
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(lockFd.Get(), 0600) != 0) {
        error = "the lock file " + where +
                " is open to other users and cannot be closed: " + Reason(errno);
        return false;
    }
    return true;
}

// Removes what earlier, killed writes of `fileName` left in the folder. Only called under
// the lock, so no live writer's temporary file can be among them.
void RemoveLeftovers(int dirFd, const std::string& fileName) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (PosixFileReplacer::IsTemporaryNameOf(name, fileName))
            ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(dir);
}

} // namespace

PosixFileReplacer::PosixFileReplacer(int lockWaitMs) : m_lockWaitMs(lockWaitMs) {}

bool PosixFileReplacer::IsTemporaryNameOf(const std::string& name, const std::string& fileName) {
    const std::string head = "." + fileName + ".";
    constexpr std::size_t kDigits = 16;
    if (name.size() != head.size() + kDigits + 4 || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = head.size(); i < head.size() + kDigits; ++i)
        if (std::strchr("0123456789abcdef", name[i]) == nullptr || name[i] == '\0')
            return false;
    return true;
}

bool PosixFileReplacer::Update(const std::string& path, const Change& change,
                               const FileReplaceOptions& options, std::string& error) {
    std::string target;
    if (!ResolveLinks(path, target, error))
        return false;
    const std::string fileName = Basename(target);
    if (fileName.empty() || fileName == "." || fileName == "..") {
        error = path + ": not a file name";
        return false;
    }
    const std::string folder = ParentDir(target);

    Fd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid()) {
        error = folder + ": " + Reason(errno);
        return false;
    }
    // The lock sits on a file of the folder that only its owner can open: a lock on the
    // folder itself could be taken by any user who may open the folder, and every write
    // would then wait for that user.
    Fd lockFd;
    if (!OpenLockFile(dirFd.Get(), folder, lockFd, error)) {
        error = path + ": " + error + "; it was not changed";
        return false;
    }
    if (!LockWithin(lockFd.Get(), m_lockWaitMs)) {
        error = errno == EWOULDBLOCK
                    ? path + ": another program kept the file locked for more than " +
                          (m_lockWaitMs % 1000 == 0 ? std::to_string(m_lockWaitMs / 1000) + " s"
                                                    : std::to_string(m_lockWaitMs) + " ms") +
                          "; it was not changed"
                    : path + ": cannot be locked: " + Reason(errno);
        return false;
    }
    RemoveLeftovers(dirFd.Get(), fileName);

    // The current text and permissions.
    std::optional<std::string> current;
    struct stat old {};
    {
        Fd in(::openat(dirFd.Get(), fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (in.Valid()) {
            if (::fstat(in.Get(), &old) != 0 || !S_ISREG(old.st_mode)) {
                error = path + ": not a regular file";
                return false;
            }
            current.emplace();
            if (!ReadAll(in.Get(), *current)) {
                error = path + ": cannot be read: " + Reason(errno);
                return false;
            }
        } else if (errno != ENOENT) {
            // Never overwrite a file we could not read.
            error = path + ": cannot be read: " + Reason(errno);
            return false;
        }
    }
    if (current) {
        // Read-only by its mode, or not writable by this user (root included, who may write
        // anything: a file without any write bit was made read-only on purpose).
        if ((old.st_mode & 0222) == 0 ||
            ::faccessat(dirFd.Get(), fileName.c_str(), W_OK, AT_EACCESS) != 0) {
            error = path + " is read-only; it was not changed";
            return false;
        }
    }
    const std::string bytes = change(current);

    const mode_t mode = current                    ? (old.st_mode & 07777)
                        : options.newFileMode >= 0 ? static_cast<mode_t>(options.newFileMode)
                                                   : 0666;
    std::string temp;
    Fd out;
    for (int attempt = 0; attempt < 8 && !out.Valid(); ++attempt) {
        temp = TemporaryName(fileName);
        out.Adopt(::openat(dirFd.Get(), temp.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!out.Valid() && errno != EEXIST)
            break;
    }
    if (!out.Valid()) {
        error = path + ": cannot create a temporary file in " + folder + ": " + Reason(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        const int saved = errno;
        out.Reset();
        ::unlinkat(dirFd.Get(), temp.c_str(), 0);
        error = path + ": " + what + ": " + Reason(saved);
        return false;
    };

    // Before the first byte: the owner of the replaced file (when root writes another user's
    // file) and its exact bits, which the umask may have narrowed at creation. Neither grants
    // anyone more than the file being replaced already grants.
    if (current && ::geteuid() == 0 && ::fchown(out.Get(), old.st_uid, old.st_gid) != 0)
        return fail("cannot keep the owner");
    if (current || options.newFileMode >= 0) {
        struct stat created {};
        if (::fstat(out.Get(), &created) != 0)
            return fail("cannot be written");
        if ((created.st_mode & 07777) != mode && ::fchmod(out.Get(), mode) != 0)
            return fail("cannot keep the permissions");
    }
    if (!WriteAll(out.Get(), bytes))
        return fail("cannot be written");
    if (::fsync(out.Get()) != 0)
        return fail("cannot be flushed to the disk");
    if (!out.Reset())
        return fail("cannot be written");
    if (::renameat(dirFd.Get(), temp.c_str(), dirFd.Get(), fileName.c_str()) != 0)
        return fail("cannot be replaced");
    // The rename itself reaches the disk with the folder. Some file systems cannot flush a
    // folder (EINVAL); the file is in place either way.
    ::fsync(dirFd.Get());
    return true;
}

} // namespace hvx

#include "platform/posix/PosixLockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace hvx {

namespace {

// Two processes that find the same stale lock, or a lock removed between a failed create
// and its reading, make TryLock try again; this bounds how often.
constexpr int kTakeAttempts = 5;
constexpr std::size_t kMaxLockFileBytes = 4096;

std::string Basename(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The first line of a small file; empty when it cannot be read.
std::string FirstLine(const char* path) {
    const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return {};
    char buffer[256];
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n <= 0)
        return {};
    std::string line(buffer, std::size_t(n));
    line.erase(std::min(line.find('\n'), line.size()));
    return line;
}

// The program a link of /proc names ("/usr/bin/x (deleted)" after an upgrade: "x").
std::string ProgramOfLink(const std::string& link) {
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    std::string_view path(target, std::size_t(n));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted))
        path.remove_suffix(kDeleted.size());
    return Basename(path);
}

std::string ThisHost() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return {};
    return host;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

std::optional<PosixLockFile::Holder> ParseHolder(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < 3) {
        const std::size_t nl = text.find('\n');
        lines.emplace_back(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    if (lines.empty() || lines[0].empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long pid = std::strtoll(lines[0].c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || pid <= 0)
        return std::nullopt;
    PosixLockFile::Holder holder;
    holder.pid = pid;
    if (lines.size() > 1)
        holder.program = lines[1];
    if (lines.size() > 2)
        holder.host = lines[2];
    return holder;
}

std::optional<PosixLockFile::Holder> ReadHolderFrom(int fd) {
    std::string text;
    char buffer[1024];
    while (text.size() < kMaxLockFileBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return ParseHolder(text);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

PosixLockFile::PosixLockFile(std::string path) : m_path(std::move(path)) {}

PosixLockFile::~PosixLockFile() {
    Unlock();
}

std::string PosixLockFile::ThisProgramName() {
    std::string name = ProgramOfLink("/proc/self/exe");
    return name.empty() ? FirstLine("/proc/self/comm") : name;
}

bool PosixLockFile::IsStale(const Holder& holder) {
    if (holder.pid <= 0)
        return false;
    // A process of another host cannot be looked up from here.
    if (!holder.host.empty() && holder.host != ThisHost())
        return false;
    if (::kill(pid_t(holder.pid), 0) != 0 && errno == ESRCH)
        return true;
    if (holder.program.empty())
        return false;
    // The pid runs: stale only when it runs another program than the one named. The name
    // the kernel keeps is cut to 15 characters; the program's file is not readable for the
    // processes of other users.
    const std::string proc = "/proc/" + std::to_string(holder.pid);
    const std::string exe = ProgramOfLink(proc + "/exe");
    const std::string comm = FirstLine((proc + "/comm").c_str());
    if (exe.empty() && comm.empty())
        return false; // cannot tell: not stale
    if (exe == holder.program || comm == holder.program)
        return false;
    constexpr std::size_t kCommLength = 15;
    if (comm.size() == kCommLength && holder.program.starts_with(comm))
        return false;
    return true;
}

PosixLockFile::Take PosixLockFile::Create(std::string& reason) {
    UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        if (errno == EEXIST)
            return Take::Exists;
        reason = "cannot create " + m_path + ": " + std::strerror(errno);
        return Take::Failed;
    }
    // A holder's flock tells every other taker that it is alive, whatever its pid shows.
    // Some file systems have no flock: the lock file alone still holds.
    ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    const std::string text = std::to_string(::getpid()) + "\n" + ThisProgramName() + "\n" +
                             ThisHost() + "\n" + FirstLine("/etc/machine-id") + "\n" +
                             FirstLine("/proc/sys/kernel/random/boot_id") + "\n";
    if (!WriteAll(fd.Get(), text)) {
        reason = "cannot write " + m_path + ": " + std::strerror(errno);
        ::unlink(m_path.c_str());
        return Take::Failed;
    }
    m_fd = std::move(fd);
    return Take::Done;
}

bool PosixLockFile::RemoveIfStale() {
    const UniqueFd fd(::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return errno == ENOENT; // gone meanwhile: free to take
    const std::optional<Holder> holder = ReadHolderFrom(fd.Get());
    if (!holder || !IsStale(*holder))
        return false;
    // A live holder keeps its flock; of two removers of the same stale file, one has it.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat judged {};
    struct stat now {};
    if (::fstat(fd.Get(), &judged) != 0)
        return false;
    if (::stat(m_path.c_str(), &now) != 0)
        return errno == ENOENT;
    if (!SameFile(judged, now))
        return true; // replaced meanwhile: judge the new one on the next attempt
    return ::unlink(m_path.c_str()) == 0 || errno == ENOENT;
}

PosixLockFile::Outcome PosixLockFile::TryLock(std::string& reason) {
    if (IsLocked())
        return Outcome::Locked;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        switch (Create(reason)) {
        case Take::Done:
            return Outcome::Locked;
        case Take::Failed:
            return Outcome::Failed;
        case Take::Exists:
            break;
        }
        if (!RemoveIfStale())
            return Outcome::HeldByAnother;
    }
    return Outcome::HeldByAnother;
}

std::optional<PosixLockFile::Holder> PosixLockFile::ReadHolder() const {
    const UniqueFd fd(::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return std::nullopt;
    return ReadHolderFrom(fd.Get());
}

bool PosixLockFile::NamesThisProcess() const {
    const std::optional<Holder> holder = ReadHolder();
    return holder && holder->pid == ::getpid();
}

bool PosixLockFile::RemoveFile() {
    return ::unlink(m_path.c_str()) == 0 || errno == ENOENT;
}

void PosixLockFile::Unlock() {
    if (!m_fd.Valid())
        return;
    // Only our own file: after a take-over the file at the path is the new holder's.
    struct stat ours {};
    struct stat now {};
    if (::fstat(m_fd.Get(), &ours) == 0 && ::stat(m_path.c_str(), &now) == 0 && SameFile(ours, now))
        ::unlink(m_path.c_str());
    m_fd.Reset();
}

} // namespace hvx

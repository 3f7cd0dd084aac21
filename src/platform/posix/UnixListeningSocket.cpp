#include "platform/posix/UnixListeningSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hvx {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

UnixListeningSocket::UnixListeningSocket(std::string path) : m_path(std::move(path)) {}

UnixListeningSocket::~UnixListeningSocket() {
    Close();
}

bool UnixListeningSocket::Listen(std::string& reason) {
    Close();
    sockaddr_un address{};
    if (!FillAddress(m_path, address)) {
        reason = "the path is too long for a local socket";
        return false;
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) {
        reason = std::strerror(errno);
        return false;
    }
    // The socket is bound under a name of this process first, closed to others, and then
    // moved to its path: it never appears there open to anyone, and a stale socket file of
    // a dead listener is replaced in one step. A path with no room for that name is bound
    // directly, after the stale file is removed.
    const std::string staging = m_path + "." + std::to_string(::getpid()) + ".new";
    sockaddr_un stagingAddress{};
    const bool staged = FillAddress(staging, stagingAddress);
    const std::string& bound = staged ? staging : m_path;
    ::unlink(bound.c_str()); // a dead listener's; a folder in the way stays and fails below
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(staged ? &stagingAddress : &address),
               sizeof address) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::chmod(bound.c_str(), 0600) != 0 || ::listen(fd.Get(), SOMAXCONN) != 0 ||
        ::stat(bound.c_str(), &st) != 0 ||
        (staged && ::rename(staging.c_str(), m_path.c_str()) != 0)) {
        reason = std::strerror(errno);
        ::unlink(bound.c_str());
        return false;
    }
    m_device = std::uint64_t(st.st_dev);
    m_inode = std::uint64_t(st.st_ino);
    m_fd = std::move(fd);
    return true;
}

UniqueFd UnixListeningSocket::Accept() {
    while (m_fd.Valid()) {
        UniqueFd connection(::accept4(m_fd.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.Valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return {};
        }
        // The file's mode already keeps others out; this holds even where a folder's
        // rights were loosened or the mode was changed.
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(connection.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
            peer.uid != ::geteuid() && peer.uid != 0)
            continue; // closed unanswered
        return connection;
    }
    return {};
}

bool UnixListeningSocket::FileIsOurs() const {
    struct stat st {};
    return m_fd.Valid() && ::lstat(m_path.c_str(), &st) == 0 &&
           std::uint64_t(st.st_dev) == m_device && std::uint64_t(st.st_ino) == m_inode;
}

void UnixListeningSocket::Close() {
    if (!m_fd.Valid())
        return;
    if (FileIsOurs())
        ::unlink(m_path.c_str());
    m_fd.Reset();
}

} // namespace hvx

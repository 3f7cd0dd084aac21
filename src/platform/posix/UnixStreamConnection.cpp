/*
 * Wraps a non-blocking socket. Each ReadSome call makes one recv of up to 4096 bytes, and Write
 * appends to m_out. Flush sends until the socket would block and keeps the rest for the next
 * Flush.
 */
#include "platform/posix/UnixStreamConnection.h"

#include <sys/socket.h>

#include <cerrno>

namespace hvx {

UnixStreamConnection::UnixStreamConnection(UniqueFd fd) : m_fd(std::move(fd)) {}

UnixStreamConnection::Read UnixStreamConnection::ReadSome(std::string& into, std::size_t max) {
    if (!m_fd.Valid())
        return Read::Closed;
    char buffer[4096];
    for (;;) {
        const std::size_t want = max < sizeof buffer ? max : sizeof buffer;
        // A max of 0 reads nothing and reports Nothing, not Closed.
        if (want == 0)
            return Read::Nothing;
        const ssize_t n = ::recv(m_fd.Get(), buffer, want, 0);
        if (n > 0) {
            into.append(buffer, std::size_t(n));
            return Read::Data;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Read::Nothing;
        // A recv that returns 0 means the peer shut its end; any other error also counts as
        // closed.
        return Read::Closed;
    }
}

bool UnixStreamConnection::Write(std::string_view bytes) {
    if (!m_fd.Valid())
        return false;
    m_out.append(bytes);
    return Flush();
}

bool UnixStreamConnection::Flush() {
    if (!m_fd.Valid())
        return false;
    std::size_t sent = 0;
    bool ok = true;
    while (sent < m_out.size()) {
        // MSG_NOSIGNAL stops a broken peer from raising SIGPIPE, so the failure comes back as an
        // error.
        const ssize_t n = ::send(m_fd.Get(), m_out.data() + sent, m_out.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Only would-block counts as success, with the rest left queued; any other error or a zero
        // return reports a broken connection.
        ok = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    // Erases only what was sent: sending 10 of 25 queued bytes leaves 15 for the next Flush.
    m_out.erase(0, sent);
    return ok;
}

void UnixStreamConnection::Close() {
    m_fd.Reset();
    m_out.clear();
}

} // namespace hvx

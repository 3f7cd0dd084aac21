/*
 * Talks to a running monitor over a nonblocking Unix stream socket using newline-ended lines.
 * Connect opens the socket, Request sends one line and reads one reply line, and ReadLine takes
 * lines the monitor pushes. Both reads share m_received, which holds bytes past the last newline.
 * Every wait goes through WaitFor against an absolute NowMs deadline, and any failure or missed
 * deadline closes the socket, so the caller must Connect again before the next Request.
 */
#include "platform/posix/PosixMonitorClientHost.h"

#include "core/common/PrintLine.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace hvx {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Strips the whitespace IsSpace names from both ends, so a reply ended with \r\n comes back
// without the \r.
std::string Trimmed(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

PosixMonitorClientHost::PosixMonitorClientHost(std::string socketPath, Launcher launcher)
    : m_socketPath(std::move(socketPath)), m_launcher(std::move(launcher)) {}

PosixMonitorClientHost::~PosixMonitorClientHost() {
    Close();
}

// Buffered bytes go as well, so leftovers of a dropped connection are never taken as a reply on
// the next one.
void PosixMonitorClientHost::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_received.clear();
}

bool PosixMonitorClientHost::WaitFor(short events, std::uint64_t deadlineMs) {
    // The remaining time is recomputed on every pass, so an interrupted poll (EINTR) resumes with
    // what is left rather than a fresh timeout; e.g. deadline 1000 and now 940 poll for 60 ms.
    for (;;) {
        const std::uint64_t now = NowMs();
        if (now >= deadlineMs)
            return false;
        pollfd p{m_fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(deadlineMs - now));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

bool PosixMonitorClientHost::Connect(unsigned timeoutMs) {
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, so a path as long as the field is
    // refused.
    if (m_socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
    const std::uint64_t deadline = NowMs() + timeoutMs;
    // Each pass makes a fresh socket and closes it on failure; only a full backlog (EAGAIN) is
    // retried, every 5 ms, until the deadline.
    for (;;) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        // A nonblocking connect still under way: writability means it has settled, and SO_ERROR
        // tells whether it succeeded.
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t length = sizeof error;
            if (WaitFor(POLLOUT, deadline) &&
                ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                return true;
            Close();
            return false;
        }
        const bool busy = errno == EAGAIN; // the listener's backlog is full: try again
        Close();
        if (!busy || NowMs() >= deadline)
            return false;
        Sleep(5);
    }
}

std::optional<std::string> PosixMonitorClientHost::Request(std::string_view line,
                                                           unsigned timeoutMs) {
    if (m_fd < 0)
        return std::nullopt;
    const std::uint64_t deadline = NowMs() + timeoutMs;
    // A reply that comes after its time would be read as the answer to the next request: a
    // connection that missed its time is dropped, and the caller connects anew.
    std::string out(line);
    out += '\n';
    std::size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL makes a send to a closed monitor fail with an error instead of raising
        // SIGPIPE; a full socket buffer waits for POLLOUT within the same deadline.
        const ssize_t n = ::send(m_fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(POLLOUT, deadline))
            continue;
        Close();
        return std::nullopt;
    }
    const std::uint64_t now = NowMs();
    std::string reply;
    // The read gets only what the send left of the deadline; a deadline already passed skips the
    // read.
    if (now < deadline && ReadLine(static_cast<unsigned>(deadline - now), reply) == LineWait::Line)
        return reply;
    Close(); // the monitor has gone, or missed its time
    return std::nullopt;
}

MonitorClientHost::LineWait PosixMonitorClientHost::ReadLine(unsigned timeoutMs,
                                                             std::string& line) {
    if (m_fd < 0)
        return LineWait::Closed;
    const std::uint64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        // A complete line already buffered, such as one that arrived in the same chunk as the
        // previous reply, is served before reading more.
        if (const std::size_t nl = m_received.find('\n'); nl != std::string::npos) {
            line = Trimmed(std::string_view(m_received).substr(0, nl));
            m_received.erase(0, nl + 1);
            return LineWait::Line;
        }
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_received.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A watcher waits as long as it is asked to; the monitor's end closes the socket.
            if (WaitFor(POLLIN, deadline))
                continue;
            return LineWait::Timeout;
        }
        // recv returning 0 means the monitor closed its end; that and any error other than EINTR
        // or EAGAIN close the socket and report Closed.
        Close();
        return LineWait::Closed;
    }
}

bool PosixMonitorClientHost::LaunchHeadless(std::string& logPath, std::string& error) {
    if (!m_launcher) {
        error = "no way to start it here";
        return false;
    }
    return m_launcher(logPath, error);
}

// The steady clock does not jump with wall-clock changes, so deadlines built from it keep their
// length.
std::uint64_t PosixMonitorClientHost::NowMs() {
    using namespace std::chrono;
    return std::uint64_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PosixMonitorClientHost::Sleep(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PosixMonitorClientHost::Print(std::string_view line) {
    PrintLine(stdout, line);
}

void PosixMonitorClientHost::PrintError(std::string_view line) {
    PrintLine(stderr, line);
}

} // namespace hvx

#include "platform/posix/SignalPipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hvx {

namespace {

int g_pair[2] = {-1, -1}; // [0] written by the handler, [1] read on the event loop

void OnSignal(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers) : m_signals(signalNumbers) {
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    m_active = true;
    // A full pipe must never block the handler (a lost byte only repeats a signal), nor an
    // empty one the reader.
    for (const int fd : g_pair)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (std::size_t i = 0; i < m_signals.size(); ++i) {
        m_previous.push_back(std::make_unique<struct ::sigaction>());
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(m_signals[i], &action, m_previous[i].get());
    }
}

SignalPipe::~SignalPipe() {
    if (!m_active)
        return;
    for (std::size_t i = 0; i < m_signals.size(); ++i)
        ::sigaction(m_signals[i], m_previous[i].get(), nullptr);
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

int SignalPipe::ReadFd() const {
    return m_active ? g_pair[1] : -1;
}

int SignalPipe::TakeSignal() {
    unsigned char byte = 0;
    if (!m_active || ::read(g_pair[1], &byte, 1) != 1)
        return 0;
    return byte;
}

} // namespace hvx

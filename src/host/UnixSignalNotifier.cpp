#include "host/UnixSignalNotifier.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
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

UnixSignalNotifier::UnixSignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), m_signals(signalNumbers) {
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0) {
        std::fprintf(stderr, "Halvex5: cannot watch for signals\n");
        return;
    }
    // A full pipe must never block the handler; a lost byte only repeats a signal.
    ::fcntl(g_pair[0], F_SETFL, ::fcntl(g_pair[0], F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_pair[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UnixSignalNotifier::OnReadable);
    for (std::size_t i = 0; i < m_signals.size(); ++i) {
        m_previous.push_back(std::make_unique<struct ::sigaction>());
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(m_signals[i], &action, m_previous[i].get());
    }
}

UnixSignalNotifier::~UnixSignalNotifier() {
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < m_signals.size(); ++i)
        ::sigaction(m_signals[i], m_previous[i].get(), nullptr);
    m_notifier.reset();
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void UnixSignalNotifier::OnReadable() {
    unsigned char byte = 0;
    if (::read(g_pair[1], &byte, 1) == 1)
        emit signalReceived(byte);
}

} // namespace hvx

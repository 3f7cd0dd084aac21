/*
 * Watches the signal pipe's read end with a socket notifier on the event loop, and on each
 * activation takes one signal number from it and emits it as signalReceived.
 */
#include "host/UnixSignalNotifier.h"

#include "core/common/PrintLine.h"

namespace hvx {

UnixSignalNotifier::UnixSignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), m_pipe(signalNumbers) {
    // Without a working pipe no notifier is made, so IsActive stays false.
    if (!m_pipe.IsActive()) {
        PrintNote("cannot watch for signals");
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe.ReadFd(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UnixSignalNotifier::OnReadable);
}

// The notifier goes before the pipe it watches (the members' order).
UnixSignalNotifier::~UnixSignalNotifier() = default;

void UnixSignalNotifier::OnReadable() {
    // A zero from TakeSignal emits nothing.
    if (const int signalNumber = m_pipe.TakeSignal(); signalNumber != 0)
        emit signalReceived(signalNumber);
}

} // namespace hvx

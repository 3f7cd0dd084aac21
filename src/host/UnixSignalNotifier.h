#pragma once

#include "platform/posix/SignalPipe.h"

#include <QObject>
#include <QSocketNotifier>

#include <initializer_list>
#include <memory>

namespace hvx {

// Turns SIGTERM, SIGINT and friends into a Qt signal on the event loop, from the
// platform's signal pipe. One object at a time; its destructor puts the previous handlers
// back.
class UnixSignalNotifier : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalNotifier(std::initializer_list<int> signalNumbers,
                                QObject* parent = nullptr);
    ~UnixSignalNotifier() override;
    UnixSignalNotifier(const UnixSignalNotifier&) = delete;
    UnixSignalNotifier& operator=(const UnixSignalNotifier&) = delete;

    bool IsActive() const { return m_notifier != nullptr; }

signals:
    void signalReceived(int signalNumber);

private:
    void OnReadable();

    SignalPipe m_pipe;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace hvx

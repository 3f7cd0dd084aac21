#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <initializer_list>
#include <memory>
#include <vector>

struct sigaction;

namespace hvx {

// Turns SIGTERM, SIGINT and friends into a Qt signal on the event loop. The handler only
// writes the signal's number into a socket pair (the self-pipe trick); everything else
// happens later, on the loop, where any work is safe. One object at a time; its
// destructor puts the previous handlers back.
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

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<int> m_signals;
    std::vector<std::unique_ptr<struct ::sigaction>> m_previous;
};

} // namespace hvx

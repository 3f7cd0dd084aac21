#pragma once

#include "core/headless/MonitorRequestHandler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QSocketNotifier;

namespace hvx {

class PosixLockFile;
class UnixListeningSocket;

// One monitor per install directory of a user. The monitor holds a lock file and listens
// on a local socket beside it, in the user's runtime folder, both named after the install
// directory (MonitorChannelName); a later start from the same directory finds the lock
// taken and talks to the monitor over the socket instead: the command id 130 of a second
// start, or the requests of the command line ("status", command ids), each answered with
// one line. Requests are answered from the event loop, never inside the socket's signals.
//
// A second start always reaches a monitor. A lock whose process is gone is taken over at
// once. A lock held by a process that does not answer on the socket for a few seconds
// (killed before it could listen, or its socket was removed) is taken over too. The
// monitor itself tries again to listen when it could not, and listens afresh when its
// socket file disappears.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    // `runtimeDir`: the user's private runtime folder; `name`: the file names' stem,
    // unique per user and install directory (MonitorChannelName).
    SingleInstanceChannel(QString runtimeDir, QString name, QObject* parent = nullptr);
    // The runtime folder from XDG_RUNTIME_DIR (the program sets it before Qt starts) and
    // `stem` followed by the id of the folder's owner. For hosts that are not yet handed
    // a channel built by the program.
    explicit SingleInstanceChannel(const QString& stem, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // True when this process is now the monitor of this user (and listens for requests);
    // false when another monitor runs and answers.
    bool Acquire();
    // Lets go of the lock and the socket, so that a monitor started next takes them at
    // once (a monitor that starts itself again).
    void Release();
    // Hands `command` to the running monitor and waits for its "ok"; false when it cannot
    // be reached in time.
    bool SendCommand(int command, int timeoutMs = 2000);

    // Every request line goes to `handler`, its reply line goes back. Without a handler,
    // a command id is answered "ok" and emitted as commandReceived.
    using RequestHandler = std::function<MonitorRequestHandler::Reply(std::string_view)>;
    void SetRequestHandler(RequestHandler handler);

    // Writes `line` to every connection that asked to watch (a "watch" request).
    void Push(std::string_view line);

    bool IsListening() const;
    QString LockPath() const;
    QString SocketPath() const;

    // How long a start waits for an unanswering lock holder before it takes over.
    static constexpr int kTakeOverAfterMs = 3000;
    // How often the monitor checks that its socket is still there.
    static constexpr int kWatchIntervalMs = 5000;
    // The longest request line; a connection that sends more without a line end is
    // closed with an error, so no peer can make the monitor buffer without bound.
    static constexpr int kMaxRequestBytes = 4096;

signals:
    void commandReceived(int command);

private:
    // One accepted connection with its buffers and its event-loop notifiers.
    class Connection;

    bool Listen();
    void StopListening();
    void Watch();
    bool Answers(int timeoutMs) const;
    bool StillHoldsLock() const;
    void OnNewConnection();
    void OnReadable(Connection* connection);
    void OnWritable(Connection* connection);
    void QueueAnswer(Connection* connection);
    void AnswerRequests(QPointer<Connection> connection);
    void Send(Connection* connection, std::string_view bytes);
    void Refuse(Connection* connection);
    void Drop(Connection* connection);

    QString m_dir;
    QString m_name;
    std::unique_ptr<PosixLockFile> m_lock;
    std::unique_ptr<UnixListeningSocket> m_server;
    std::unique_ptr<QSocketNotifier> m_serverNotifier;
    QTimer m_watch;
    RequestHandler m_handler;
    std::vector<QPointer<Connection>> m_watchers;

    bool m_isMonitor = false;
    bool m_holdsLock = false;
    bool m_listenFailureSaid = false; // said once, until listening works again
};

} // namespace hvx

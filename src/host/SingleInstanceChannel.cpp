#include "host/SingleInstanceChannel.h"

#include "core/monitor/MonitorCommands.h"
#include "platform/posix/PosixLockFile.h"
#include "platform/posix/PosixMonitorClientHost.h"
#include "platform/posix/UnixListeningSocket.h"
#include "platform/posix/UnixStreamConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <string>

namespace hvx {

namespace {

// Lines read ahead of their answers: a peer that sends faster than it is answered is read
// again once these are answered.
constexpr std::size_t kMaxReceivedBytes = 64 * 1024;
// Replies a peer has not taken yet (a watcher that stopped reading): beyond this it is
// dropped rather than buffered without bound.
constexpr std::size_t kMaxUnsentBytes = 1024 * 1024;

std::string_view Trimmed(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

class SingleInstanceChannel::Connection : public QObject {
public:
    Connection(UniqueFd fd, QObject* parent)
        : QObject(parent), stream(std::move(fd)), readable(stream.Fd(), QSocketNotifier::Read),
          writable(stream.Fd(), QSocketNotifier::Write) {
        writable.setEnabled(false);
    }

    UnixStreamConnection stream;
    QSocketNotifier readable;
    QSocketNotifier writable;
    std::string received;       // read, not yet answered
    bool queued = false;        // its answer is on its way through the event loop
    bool answering = false;     // its requests are being answered now
    bool peerDone = false;      // the peer sent all it will send
    bool closeWhenSent = false; // close once the replies are out
    bool dropped = false;
};

SingleInstanceChannel::SingleInstanceChannel(QString runtimeDir, QString name, QObject* parent)
    : QObject(parent), m_dir(std::move(runtimeDir)), m_name(std::move(name)) {
    m_watch.setInterval(kWatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &SingleInstanceChannel::Watch);
}

SingleInstanceChannel::SingleInstanceChannel(const QString& stem, QObject* parent)
    : SingleInstanceChannel(
          qEnvironmentVariable("XDG_RUNTIME_DIR"),
          stem + "-" +
              QString::number(QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).ownerId()),
          parent) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    StopListening(); // removes the socket file
}

QString SingleInstanceChannel::LockPath() const {
    return m_dir + "/" + m_name + ".lock";
}

QString SingleInstanceChannel::SocketPath() const {
    return m_dir + "/" + m_name + ".socket";
}

bool SingleInstanceChannel::IsListening() const {
    return m_server && m_server->IsListening();
}

void SingleInstanceChannel::SetRequestHandler(RequestHandler handler) {
    m_handler = std::move(handler);
}

bool SingleInstanceChannel::Answers(int timeoutMs) const {
    PosixMonitorClientHost client(LocalPath(SocketPath()), {});
    return client.Connect(unsigned(std::max(timeoutMs, 1)));
}

bool SingleInstanceChannel::Acquire() {
    m_lock = std::make_unique<PosixLockFile>(LocalPath(LockPath()));
    QElapsedTimer waited;
    waited.start();
    bool locked = false;
    bool tookOver = false;
    std::string reason;
    for (;;) {
        const PosixLockFile::Outcome outcome = m_lock->TryLock(reason);
        if (outcome == PosixLockFile::Outcome::Locked) {
            locked = true;
            break;
        }
        if (outcome == PosixLockFile::Outcome::Failed)
            break; // the folder cannot hold a lock: be the monitor without one
        // A live monitor holds the lock. Between taking it and listening it cannot
        // answer yet, so give it a moment before deciding that it never will.
        if (Answers(200))
            return false;
        if (waited.elapsed() >= kTakeOverAfterMs) {
            if (tookOver)
                break; // taken over and still not ours nor answering: run without it
            const std::optional<PosixLockFile::Holder> holder = m_lock->ReadHolder();
            std::fprintf(stderr,
                         "Halvex5: the monitor holding %s (pid %lld) does not answer; "
                         "taking over\n",
                         qPrintable(LockPath()), holder ? holder->pid : 0LL);
            // The holder may still be alive and hold its lock: remove the file, not the
            // lock, so the new lock file names this process. A start that takes over at
            // the same moment may win the new lock; then it is the monitor to reach.
            m_lock->RemoveFile();
            tookOver = true;
            waited.restart();
            continue;
        }
        QThread::msleep(100);
    }
    if (!locked)
        std::fprintf(stderr, "Halvex5: cannot hold the lock %s%s; running without it\n",
                     qPrintable(LockPath()), reason.empty() ? "" : (" (" + reason + ")").c_str());
    m_isMonitor = true;
    m_holdsLock = locked;
    Listen();
    m_watch.start();
    return true;
}

void SingleInstanceChannel::Release() {
    m_watch.stop();
    m_isMonitor = false;
    StopListening(); // removes the socket file
    if (m_lock && m_holdsLock)
        m_lock->Unlock();
    m_holdsLock = false;
}

void SingleInstanceChannel::StopListening() {
    m_serverNotifier.reset();
    m_server.reset(); // removes its socket file, if nobody replaced it
}

bool SingleInstanceChannel::Listen() {
    StopListening();
    m_server = std::make_unique<UnixListeningSocket>(LocalPath(SocketPath()));
    std::string reason;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // We hold the lock: a socket file there is a dead monitor's, and is replaced.
        if (m_server->Listen(reason)) {
            m_serverNotifier =
                std::make_unique<QSocketNotifier>(m_server->Fd(), QSocketNotifier::Read);
            connect(m_serverNotifier.get(), &QSocketNotifier::activated, this,
                    &SingleInstanceChannel::OnNewConnection);
            if (m_listenFailureSaid)
                std::fprintf(stderr, "Halvex5: listening on %s again\n", qPrintable(SocketPath()));
            m_listenFailureSaid = false;
            return true;
        }
        QThread::msleep(50);
    }
    if (!m_listenFailureSaid) {
        m_listenFailureSaid = true;
        std::fprintf(stderr, "Halvex5: cannot listen on %s: %s; trying again every %d s\n",
                     qPrintable(SocketPath()), reason.c_str(), kWatchIntervalMs / 1000);
    }
    return false;
}

bool SingleInstanceChannel::StillHoldsLock() const {
    if (!m_holdsLock)
        return true; // nothing to lose: we run without a lock
    return m_lock->NamesThisProcess();
}

void SingleInstanceChannel::Watch() {
    if (!m_isMonitor)
        return;
    // Another start took the lock over while we could not be reached: the socket is its
    // own now, and listening there would cut it off.
    if (!StillHoldsLock()) {
        m_watch.stop();
        m_isMonitor = false;
        std::fprintf(stderr,
                     "Halvex5: another monitor took over %s; this one no longer "
                     "answers second starts or the command line\n",
                     qPrintable(LockPath()));
        return;
    }
    // A socket file removed from under us (a cleaner of temporary folders) leaves a
    // server that nobody can reach: listen afresh.
    if (IsListening() && m_server->FileIsOurs())
        return;
    Listen();
}

bool SingleInstanceChannel::SendCommand(int command, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    const auto left = [&] { return unsigned(std::max<qint64>(timeoutMs - waited.elapsed(), 0)); };
    PosixMonitorClientHost client(LocalPath(SocketPath()), {});
    // The monitor may be between its lock and its socket: try until the time is up.
    for (;;) {
        if (client.Connect(std::max(left(), 1U)))
            break;
        if (left() == 0)
            return false;
        QThread::msleep(50);
    }
    const auto ask = [&](const std::string& request) -> std::string {
        const unsigned time = left();
        if (time == 0)
            return {};
        return client.Request(request, time).value_or(std::string());
    };
    const bool ok = ask(std::to_string(command)) == "ok";
    // Asked to show a monitor that has no window: say where it is instead of nothing.
    if (ok && command == kCommandShowMonitor) {
        const std::string reply = ask("status");
        const auto status = MonitorStatus::Parse(reply);
        if (status && status->headless)
            std::fprintf(stderr,
                         "Halvex5: the monitor of this install directory runs without windows "
                         "(pid %d); "
                         "'Halvex5 --status' shows its servers, 'Halvex5 --stop all' stops "
                         "them\n",
                         status->pid);
    }
    return ok;
}

void SingleInstanceChannel::OnNewConnection() {
    while (m_server) {
        UniqueFd fd = m_server->Accept();
        if (!fd.Valid())
            return;
        // Owned by this channel as its child; deleted when dropped or with the channel.
        auto* connection = new Connection(std::move(fd), this);
        connect(&connection->readable, &QSocketNotifier::activated, this,
                [this, connection] { OnReadable(connection); });
        connect(&connection->writable, &QSocketNotifier::activated, this,
                [this, connection] { OnWritable(connection); });
    }
}

// Only takes in what arrived: the requests are answered later, from the event loop. A
// request may show a message box or a dialog whose event loop would otherwise run inside
// this socket's own notification, where the connection can be dropped under its caller.
void SingleInstanceChannel::OnReadable(Connection* connection) {
    if (connection->dropped)
        return;
    for (;;) {
        if (connection->received.size() >= kMaxReceivedBytes) {
            // Enough waits for its answers: read on once they are given.
            connection->readable.setEnabled(false);
            break;
        }
        const UnixStreamConnection::Read read = connection->stream.ReadSome(
            connection->received, kMaxReceivedBytes - connection->received.size());
        if (read == UnixStreamConnection::Read::Nothing)
            break;
        if (read == UnixStreamConnection::Read::Closed) {
            connection->peerDone = true;
            connection->readable.setEnabled(false);
            break;
        }
    }
    const bool hasLine = connection->received.find('\n') != std::string::npos;
    if (!hasLine && connection->received.size() > std::size_t(kMaxRequestBytes)) {
        Refuse(connection);
        return;
    }
    if (hasLine)
        QueueAnswer(connection);
    else if (connection->peerDone && !connection->answering)
        Drop(connection); // one being answered closes once its answers are out
}

void SingleInstanceChannel::QueueAnswer(Connection* connection) {
    // Already on its way, or being answered now (the answering loop takes what came since).
    if (connection->queued || connection->answering)
        return;
    connection->queued = true;
    QMetaObject::invokeMethod(
        this, [this, alive = QPointer<Connection>(connection)] { AnswerRequests(alive); },
        Qt::QueuedConnection);
}

void SingleInstanceChannel::OnWritable(Connection* connection) {
    if (connection->dropped)
        return;
    if (!connection->stream.Flush()) {
        Drop(connection);
        return;
    }
    if (connection->stream.Pending() > 0)
        return;
    connection->writable.setEnabled(false);
    if (connection->closeWhenSent)
        Drop(connection);
}

void SingleInstanceChannel::Send(Connection* connection, std::string_view bytes) {
    if (connection->dropped)
        return;
    if (!connection->stream.Write(bytes) || connection->stream.Pending() > kMaxUnsentBytes) {
        Drop(connection);
        return;
    }
    connection->writable.setEnabled(connection->stream.Pending() > 0);
}

void SingleInstanceChannel::Refuse(Connection* connection) {
    std::fprintf(stderr,
                 "Halvex5: a request on %s had no end within %d bytes; the connection was "
                 "closed\n",
                 qPrintable(SocketPath()), kMaxRequestBytes);
    Send(connection, "error request too long\n");
    Drop(connection);
}

void SingleInstanceChannel::Drop(Connection* connection) {
    if (connection->dropped)
        return;
    connection->dropped = true;
    connection->readable.setEnabled(false);
    connection->writable.setEnabled(false);
    connection->stream.Close();
    connection->deleteLater();
}

void SingleInstanceChannel::AnswerRequests(QPointer<Connection> connection) {
    if (!connection || connection->dropped)
        return;
    connection->queued = false;
    connection->answering = true;
    for (;;) {
        const std::size_t end = connection->received.find('\n');
        if (end == std::string::npos)
            break;
        if (end > std::size_t(kMaxRequestBytes)) {
            Refuse(connection);
            return;
        }
        const std::string line(Trimmed(std::string_view(connection->received).substr(0, end)));
        connection->received.erase(0, end + 1);
        MonitorRequestHandler::Reply reply;
        if (m_handler) {
            reply = m_handler(line);
        } else {
            bool ok = false;
            const int command = QByteArray::fromStdString(line).toInt(&ok);
            if (ok) {
                reply.line = "ok";
                reply.then = [this, command] { emit commandReceived(command); };
            } else {
                reply.line = "error unknown request";
            }
        }
        // A status request may have shown a message box, in whose event loop the asker
        // went away: write only to a connection that is still there.
        if (!connection || connection->dropped)
            return;
        std::string out = reply.line + "\n";
        for (const std::string& more : reply.follow)
            out += more + "\n";
        Send(connection, out);
        // The command runs on its own turn of the event loop: one that opens a box
        // neither holds up this connection's next request nor runs inside this loop.
        if (reply.then)
            QMetaObject::invokeMethod(this, std::move(reply.then), Qt::QueuedConnection);
        if (connection->dropped)
            return;
        if (reply.watch)
            m_watchers.emplace_back(connection.data());
    }
    connection->answering = false;
    if (connection->received.size() > std::size_t(kMaxRequestBytes)) {
        Refuse(connection);
        return;
    }
    if (connection->peerDone) {
        // The peer said all it had to say: close once it has the answers.
        if (connection->stream.Pending() == 0)
            Drop(connection);
        else
            connection->closeWhenSent = true;
        return;
    }
    connection->readable.setEnabled(true);
}

void SingleInstanceChannel::Push(std::string_view line) {
    std::erase_if(m_watchers, [](const QPointer<Connection>& connection) {
        return !connection || connection->dropped;
    });
    std::string bytes(line);
    bytes += '\n';
    // Send may drop a watcher that takes nothing: walk a copy.
    const std::vector<QPointer<Connection>> watchers = m_watchers;
    for (const QPointer<Connection>& connection : watchers)
        if (connection)
            Send(connection, bytes);
}

} // namespace hvx

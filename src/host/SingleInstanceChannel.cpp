#include "host/SingleInstanceChannel.h"

#include "core/monitor/MonitorCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace hvx {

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
    if (m_server)
        m_server->close(); // removes the socket file
}

QString SingleInstanceChannel::LockPath() const {
    return m_dir + "/" + m_name + ".lock";
}

QString SingleInstanceChannel::SocketPath() const {
    return m_dir + "/" + m_name + ".socket";
}

bool SingleInstanceChannel::IsListening() const {
    return m_server && m_server->isListening();
}

void SingleInstanceChannel::SetRequestHandler(RequestHandler handler) {
    m_handler = std::move(handler);
}

bool SingleInstanceChannel::Answers(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

bool SingleInstanceChannel::Acquire() {
    m_lock = std::make_unique<QLockFile>(LockPath());
    // 0: a lock is never stale by its age, only when its process is gone.
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    bool locked = false;
    bool tookOver = false;
    for (;;) {
        if (m_lock->tryLock(0)) {
            locked = true;
            break;
        }
        if (m_lock->error() != QLockFile::LockFailedError)
            break; // the folder cannot hold a lock: be the monitor without one
        // A live monitor holds the lock. Between taking it and listening it cannot
        // answer yet, so give it a moment before deciding that it never will.
        if (Answers(200))
            return false;
        if (waited.elapsed() >= kTakeOverAfterMs) {
            if (tookOver)
                break; // taken over and still not ours nor answering: run without it
            qint64 pid = 0;
            QString host, app;
            m_lock->getLockInfo(&pid, &host, &app);
            std::fprintf(stderr,
                         "Halvex5: the monitor holding %s (pid %lld) does not answer; "
                         "taking over\n",
                         qPrintable(LockPath()), static_cast<long long>(pid));
            // The holder may still be alive and hold its lock: remove the file, not the
            // lock, so the new lock file names this process. A start that takes over at
            // the same moment may win the new lock; then it is the monitor to reach.
            QFile::remove(LockPath());
            tookOver = true;
            waited.restart();
            continue;
        }
        QThread::msleep(100);
    }
    if (!locked && m_lock->error() != QLockFile::NoError)
        std::fprintf(stderr, "Halvex5: cannot hold the lock %s; running without it\n",
                     qPrintable(LockPath()));
    m_isMonitor = true;
    m_holdsLock = locked;
    Listen();
    m_watch.start();
    return true;
}

void SingleInstanceChannel::Release() {
    m_watch.stop();
    m_isMonitor = false;
    if (m_server)
        m_server->close(); // removes the socket file
    m_server.reset();
    if (m_lock && m_holdsLock)
        m_lock->unlock();
    m_holdsLock = false;
}

bool SingleInstanceChannel::Listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this,
            &SingleInstanceChannel::OnNewConnection);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // We hold the lock: a socket file there is a dead monitor's.
        QLocalServer::removeServer(SocketPath());
        if (m_server->listen(SocketPath())) {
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
                     qPrintable(SocketPath()), qPrintable(m_server->errorString()),
                     kWatchIntervalMs / 1000);
    }
    return false;
}

bool SingleInstanceChannel::StillHoldsLock() const {
    if (!m_holdsLock)
        return true; // nothing to lose: we run without a lock
    qint64 pid = 0;
    QString host, app;
    return m_lock->getLockInfo(&pid, &host, &app) && pid == QCoreApplication::applicationPid();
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
    if (IsListening() && QFileInfo::exists(SocketPath()))
        return;
    if (m_server)
        m_server->close();
    Listen();
}

bool SingleInstanceChannel::SendCommand(int command, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    // The monitor may be between its lock and its socket: try until the time is up.
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(qMax(1, timeoutMs - int(waited.elapsed()))))
            break;
        socket.abort();
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    auto ask = [&](const QByteArray& request) -> QByteArray {
        socket.write(request + "\n");
        if (!socket.waitForBytesWritten(timeoutMs))
            return {};
        while (!socket.canReadLine()) {
            const int left = timeoutMs - int(waited.elapsed());
            if (left <= 0 || !socket.waitForReadyRead(left))
                return {};
        }
        return socket.readLine().trimmed();
    };
    const bool ok = ask(QByteArray::number(command)) == "ok";
    // Asked to show a monitor that has no window: say where it is instead of nothing.
    if (ok && command == kCommandShowMonitor) {
        const QByteArray reply = ask("status");
        const auto status =
            MonitorStatus::Parse(std::string_view(reply.constData(), std::size_t(reply.size())));
        if (status && status->headless)
            std::fprintf(stderr,
                         "Halvex5: the monitor of this install directory runs without windows "
                         "(pid %d); "
                         "'Halvex5 --status' shows its servers, 'Halvex5 --stop all' stops "
                         "them\n",
                         status->pid);
    }
    socket.disconnectFromServer();
    return ok;
}

void SingleInstanceChannel::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    }
}

// Only looks at what arrived: the requests are answered later, from the event loop. A
// request may show a message box or a dialog whose event loop would otherwise run inside
// this socket's own signal, where the socket can be deleted under its caller.
void SingleInstanceChannel::OnReadyRead(QLocalSocket* socket) {
    if (!socket->canReadLine() && socket->bytesAvailable() > kMaxRequestBytes) {
        Refuse(socket);
        return;
    }
    if (socket->property(kQueuedProperty).toBool())
        return; // already on its way
    socket->setProperty(kQueuedProperty, true);
    QMetaObject::invokeMethod(
        this, [this, alive = QPointer<QLocalSocket>(socket)] { AnswerRequests(alive); },
        Qt::QueuedConnection);
}

void SingleInstanceChannel::Refuse(QLocalSocket* socket) {
    std::fprintf(stderr,
                 "Halvex5: a request on %s had no end within %d bytes; the connection was "
                 "closed\n",
                 qPrintable(SocketPath()), kMaxRequestBytes);
    socket->write("error request too long\n");
    socket->flush();
    socket->disconnectFromServer();
    socket->abort();
}

void SingleInstanceChannel::AnswerRequests(QPointer<QLocalSocket> socket) {
    if (!socket)
        return;
    socket->setProperty(kQueuedProperty, false);
    while (socket && socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxRequestBytes + 1).trimmed();
        if (line.size() > kMaxRequestBytes) {
            Refuse(socket);
            return;
        }
        MonitorRequestHandler::Reply reply;
        if (m_handler) {
            reply = m_handler(std::string_view(line.constData(), std::size_t(line.size())));
        } else {
            bool ok = false;
            const int command = line.toInt(&ok);
            if (ok) {
                reply.line = "ok";
                reply.then = [this, command] { emit commandReceived(command); };
            } else {
                reply.line = "error unknown request";
            }
        }
        // A status request may have shown a message box, in whose event loop the asker
        // went away: write only to a socket that is still there.
        if (!socket)
            return;
        socket->write(QByteArray::fromStdString(reply.line) + "\n");
        for (const std::string& more : reply.follow)
            socket->write(QByteArray::fromStdString(more) + "\n");
        socket->flush();
        if (reply.watch)
            m_watchers.emplace_back(socket);
        // The command runs on its own turn of the event loop: one that opens a box
        // neither holds up this connection's next request nor runs inside this loop.
        if (reply.then)
            QMetaObject::invokeMethod(this, std::move(reply.then), Qt::QueuedConnection);
    }
    if (socket && !socket->canReadLine() && socket->bytesAvailable() > kMaxRequestBytes)
        Refuse(socket);
}

void SingleInstanceChannel::Push(std::string_view line) {
    std::erase_if(m_watchers, [](const QPointer<QLocalSocket>& socket) {
        return !socket || socket->state() != QLocalSocket::ConnectedState;
    });
    const QByteArray bytes = QByteArray(line.data(), qsizetype(line.size())) + "\n";
    for (const QPointer<QLocalSocket>& socket : m_watchers) {
        socket->write(bytes);
        socket->flush();
    }
}

} // namespace hvx

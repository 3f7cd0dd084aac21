/*
 * Keeps one monitor per user with a lock file and a local socket, both in the runtime folder.
 * Acquire takes the lock and, only if it gets it, starts listening. A later process calls
 * SendCommand, which writes one decimal line per command. OnNewConnection reads those lines and
 * emits commandReceived for each number it can parse.
 */
#include "ui/app/SingleInstanceChannel.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/posix/CurrentUser.h"

namespace hvx {

namespace {

// XDG_RUNTIME_DIR is used only when it is set and names an existing folder; otherwise the
// temporary folder is used.
QString RuntimeDir() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir(QString::fromLocal8Bit(xdg)).exists())
        return QString::fromLocal8Bit(xdg);
    return QDir::tempPath();
}

} // namespace

SingleInstanceChannel::SingleInstanceChannel(QString name, QObject* parent)
    : QObject(parent), m_dir(RuntimeDir()),
      m_name(name + QStringLiteral("-") + QString::number(CurrentUserId())) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    if (m_server)
        m_server->close();
}

QString SingleInstanceChannel::LockPath() const {
    return m_dir + "/" + m_name + ".lock";
}

QString SingleInstanceChannel::SocketPath() const {
    return m_dir + "/" + m_name + ".socket";
}

bool SingleInstanceChannel::Acquire() {
    m_lock = std::make_unique<QLockFile>(LockPath());
    // 0: never consider a lock stale by age; only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    // A zero timeout makes tryLock return at once instead of waiting for the holder.
    if (!m_lock->tryLock(0)) {
        // LockFailedError means a live process holds the lock, so another instance is running.
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        // The folder cannot hold a lock: behave as the first instance, as when no lock
        // could be made at all.
        return true;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Listening would fail if a socket file of that name were still there.
    QLocalServer::removeServer(SocketPath()); // left behind by a killed instance
    if (m_server->listen(SocketPath()))
        connect(m_server.get(), &QLocalServer::newConnection, this,
                &SingleInstanceChannel::OnNewConnection);
    return true;
}

bool SingleInstanceChannel::SendCommand(int command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Commands are sent as newline-ended decimal text, so command 130 goes out as "130\n".
    socket.write(QByteArray::number(command) + "\n");
    // Each wait may take the full timeout, so a call can last up to twice timeoutMs.
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

void SingleInstanceChannel::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each socket is parented to the channel, so any socket still open is destroyed with it.
        socket->setParent(this);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A single read may bring several lines or only part of one; a partial line stays
            // buffered until its newline arrives.
            while (socket->canReadLine()) {
                bool ok = false;
                const int command = socket->readLine().trimmed().toInt(&ok);
                // Lines that do not parse as an integer are dropped.
                if (ok)
                    emit commandReceived(command);
            }
        });
    }
}

} // namespace hvx

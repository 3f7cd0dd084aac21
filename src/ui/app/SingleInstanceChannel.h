#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace hvx {

// One monitor per user. The first instance holds a lock file and listens on a local
// socket beside it, in the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary
// folder); a later start finds the lock taken, sends a command id over the socket and
// ends. A lock left by a killed instance is stale (its process is gone) and is taken over.
class SingleInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceChannel(QString name, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // True when this process is now the only instance (and listens for commands).
    bool Acquire();
    // Sends `command` to the running instance; false when it cannot be reached in time.
    bool SendCommand(int command, int timeoutMs = 2000);

    QString LockPath() const;
    QString SocketPath() const;

signals:
    void commandReceived(int command);

private:
    void OnNewConnection();

    QString m_dir;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace hvx

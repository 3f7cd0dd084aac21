#pragma once

#include "core/common/FdWatchHost.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <map>

namespace hvx {

// FdWatchHost on socket notifiers of the thread's event loop.
class QtFdWatchHost : public QObject, public FdWatchHost {
    Q_OBJECT
public:
    explicit QtFdWatchHost(QObject* parent = nullptr);
    ~QtFdWatchHost() override;

    int Watch(int fd, Callback onReadable) override;
    void Unwatch(int id) override;

private:
    std::map<int, QPointer<QSocketNotifier>> m_notifiers;
    int m_nextId = 1;
};

} // namespace hvx

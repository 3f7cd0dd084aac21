#pragma once

#include "core/common/TimerHost.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace hvx {

// TimerHost on Qt timers of the GUI thread's event loop.
class QtTimerHost : public QObject, public TimerHost {
    Q_OBJECT
public:
    explicit QtTimerHost(QObject* parent = nullptr);
    ~QtTimerHost() override;

    void SetTimer(int id, unsigned intervalMs, Callback callback) override;
    void KillTimer(int id) override;
    bool IsTimerActive(int id) const override;

private:
    struct Entry {
        std::unique_ptr<QTimer> timer;
        Callback callback;
    };
    std::map<int, Entry> m_timers;
};

} // namespace hvx

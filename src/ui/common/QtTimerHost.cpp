#include "ui/common/QtTimerHost.h"

namespace hvx {

QtTimerHost::QtTimerHost(QObject* parent) : QObject(parent) {}

QtTimerHost::~QtTimerHost() = default;

void QtTimerHost::SetTimer(int id, unsigned intervalMs, Callback callback) {
    Entry& e = m_timers[id];
    if (!e.timer) {
        e.timer = std::make_unique<QTimer>();
        e.timer->setTimerType(Qt::PreciseTimer); // the waits of 5 s and 20 s must not end early
        QObject::connect(e.timer.get(), &QTimer::timeout, this, [this, id] {
            auto it = m_timers.find(id);
            if (it == m_timers.end())
                return;
            Callback cb = it->second.callback; // a callback may kill its own timer
            cb();
        });
    }
    e.callback = std::move(callback);
    e.timer->start(static_cast<int>(intervalMs));
}

void QtTimerHost::KillTimer(int id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second.timer->stop();
    // The timer may be the one whose timeout is running right now: delete it later.
    it->second.timer.release()->deleteLater();
    m_timers.erase(it);
}

bool QtTimerHost::IsTimerActive(int id) const {
    return m_timers.count(id) != 0;
}

} // namespace hvx

/*
 * Keeps the timers in a map by id, each with its due time. Advance repeatedly picks the earliest
 * timer due within the window, moves the clock to it, reschedules it and calls it.
 */
#include "core/common/ManualTimerHost.h"

#include <algorithm>

namespace hvx {

void ManualTimerHost::SetTimer(int id, unsigned intervalMs, Callback callback) {
    Entry& e = m_timers[id];
    e.interval = intervalMs;
    // A 0 ms interval counts as 1 ms, so each firing moves the due time forward and Advance always
    // ends.
    e.due = m_now + std::max<std::uint64_t>(intervalMs, 1);
    e.callback = std::move(callback);
}

void ManualTimerHost::KillTimer(int id) {
    m_timers.erase(id);
}

bool ManualTimerHost::IsTimerActive(int id) const {
    return m_timers.count(id) != 0;
}

unsigned ManualTimerHost::IntervalOf(int id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.interval;
}

void ManualTimerHost::Advance(std::uint64_t ms) {
    const std::uint64_t end = m_now + ms;
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // Strict < keeps the first timer found among equal due times, and the map iterates in
            // id order, so lower ids fire first.
            if (it->second.due <= end &&
                (next == m_timers.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        m_now = std::max(m_now, next->second.due);
        next->second.due = m_now + std::max<std::uint64_t>(next->second.interval, 1);
        Callback cb = next->second.callback; // the callback may kill or reset its own timer
        cb();
    }
    m_now = end;
}

} // namespace hvx

#pragma once

#include "core/common/Clock.h"
#include "core/common/TimerHost.h"

#include <cstdint>
#include <map>

namespace hvx {

// A timer host and clock that only move when told to: tests advance time tick by tick
// and see exactly which timers fire, in due order.
class ManualTimerHost : public TimerHost, public Clock {
public:
    void SetTimer(int id, unsigned intervalMs, Callback callback) override;
    void KillTimer(int id) override;
    bool IsTimerActive(int id) const override;
    std::uint64_t NowMs() const override { return m_now; }

    // Moves time forward by `ms`, firing every timer that falls due on the way
    // (earliest first; at equal times, lower ids first).
    void Advance(std::uint64_t ms);
    // Interval of a running timer, 0 when it is not running.
    unsigned IntervalOf(int id) const;

private:
    struct Entry {
        unsigned interval = 0;
        std::uint64_t due = 0;
        Callback callback;
    };
    std::map<int, Entry> m_timers;
    std::uint64_t m_now = 0;
};

} // namespace hvx

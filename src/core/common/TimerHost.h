#pragma once

#include <functional>

namespace hvx {

// Runs numbered timers for one owner, as a window's SetTimer/KillTimer did.
// The program uses a Qt implementation; tests step a ManualTimerHost by hand.
class TimerHost {
public:
    using Callback = std::function<void()>;

    virtual ~TimerHost() = default;

    // Starts timer `id`, or restarts it with the new interval and callback if it runs.
    // It fires every `intervalMs` until KillTimer; an interval of 0 fires as soon as possible.
    virtual void SetTimer(int id, unsigned intervalMs, Callback callback) = 0;
    virtual void KillTimer(int id) = 0;
    virtual bool IsTimerActive(int id) const = 0;
};

} // namespace hvx

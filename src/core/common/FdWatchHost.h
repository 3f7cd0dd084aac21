#pragma once

#include <functional>

namespace hvx {

// Calls back from the program's event loop when a descriptor has something to read, as
// timers do for TimerHost: the program uses socket notifiers of its loop, no thread. The
// descriptors come from the platform layer; core only hands them on.
class FdWatchHost {
public:
    using Callback = std::function<void()>;

    virtual ~FdWatchHost() = default;

    // Starts watching `fd` (which stays the caller's to close, after Unwatch); returns an id
    // above 0 for Unwatch, or 0 when it cannot be watched.
    virtual int Watch(int fd, Callback onReadable) = 0;
    // Stops the watch `id`; safe from inside its own callback.
    virtual void Unwatch(int id) = 0;
};

} // namespace hvx

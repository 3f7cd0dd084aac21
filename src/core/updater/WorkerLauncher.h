#pragma once

#include <functional>

namespace hvx {

// Runs a task on a worker thread. Destroying the launcher waits (for a bounded time) for a
// running task to return.
class WorkerLauncher {
public:
    virtual ~WorkerLauncher() = default;
    // false when the thread cannot be created.
    virtual bool Start(std::function<void()> task) = 0;
};

} // namespace hvx

/*
 * Runs one task on a std::thread. The thread and the launcher share a flag and a condition
 * variable, so at destruction the launcher can wait a bounded time for the task and detach it if
 * it is still running.
 */
#include "core/updater/ThreadWorkerLauncher.h"

#include <system_error>

namespace hvx {

ThreadWorkerLauncher::ThreadWorkerLauncher(std::chrono::milliseconds joinTimeout)
    : m_joinTimeout(joinTimeout) {}

ThreadWorkerLauncher::~ThreadWorkerLauncher() {
    if (!m_thread.joinable())
        return;
    bool finished = false;
    {
        std::unique_lock lock(m_shared->mutex);
        // The predicate covers a notify that came before the wait began, and spurious wakeups.
        finished = m_shared->done.wait_for(lock, m_joinTimeout, [&] { return m_shared->finished; });
    }
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

bool ThreadWorkerLauncher::Start(std::function<void()> task) {
    if (m_thread.joinable())
        return false; // one worker per launcher
    // The thread holds it too, so a detached thread keeps its mutex and flag after the launcher is
    // gone.
    auto shared = std::make_shared<Shared>();
    try {
        m_thread = std::thread([shared, task = std::move(task)] {
            task();
            std::lock_guard lock(shared->mutex);
            shared->finished = true;
            shared->done.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_shared = std::move(shared);
    return true;
}

} // namespace hvx

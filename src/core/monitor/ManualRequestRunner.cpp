/*
 * Keeps posted work in a first-in, first-out deque and runs it only when a test calls RunOne or
 * RunAll. Each work item's returned Apply runs straight after it, on the caller's thread.
 */
#include "core/monitor/ManualRequestRunner.h"

#include <utility>

namespace hvx {

void ManualRequestRunner::Post(Work work) {
    // Empty functions are dropped, so Pending counts only runnable work.
    if (work)
        m_queue.push_back(std::move(work));
}

void ManualRequestRunner::CancelAll() {
    m_queue.clear();
}

bool ManualRequestRunner::RunOne() {
    if (m_queue.empty())
        return false;
    Work work = std::move(m_queue.front());
    m_queue.pop_front();
    if (Apply apply = work())
        apply();
    return true;
}

void ManualRequestRunner::RunAll() {
    while (RunOne()) {
    }
}

} // namespace hvx

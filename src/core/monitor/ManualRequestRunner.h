#pragma once

#include "core/monitor/RequestRunner.h"

#include <deque>

namespace hvx {

// A request runner that only moves when told to: tests see requests pending, then run
// them (work and Apply) one by one, as the background thread would.
class ManualRequestRunner : public RequestRunner {
public:
    void Post(Work work) override;
    void CancelAll() override;

    std::size_t Pending() const { return m_queue.size(); }
    // Runs the oldest pending work and its Apply; false when none is pending.
    bool RunOne();
    // Runs everything pending, also what the Applies post meanwhile.
    void RunAll();

private:
    std::deque<Work> m_queue;
};

} // namespace hvx

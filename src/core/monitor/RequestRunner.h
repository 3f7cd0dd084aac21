#pragma once

#include <functional>

namespace hvx {

// Runs slow work (an HTTP request) away from the user-interface thread and hands its
// result back to that thread.
//
// Post queues `work`. Work items run one at a time, in the order they were posted, on a
// thread other than the user-interface thread; each returns an Apply, which the runner
// then calls on the user-interface thread, again in posting order. A Work must touch
// only what it captured (copies, or shared objects made for it); the Apply may touch the
// poster's objects.
class RequestRunner {
public:
    using Apply = std::function<void()>;
    using Work = std::function<Apply()>;

    virtual ~RequestRunner() = default;

    virtual void Post(Work work) = 0;

    // Work not yet started is dropped, and no Apply of anything posted so far will be
    // called. Work that is running finishes on its own thread. The poster calls this
    // before it goes away.
    virtual void CancelAll() = 0;
};

// Runs the work and its Apply at once, inside Post: for tests and for callers that may
// block.
class SyncRequestRunner : public RequestRunner {
public:
    void Post(Work work) override;
    void CancelAll() override {}
};

} // namespace hvx

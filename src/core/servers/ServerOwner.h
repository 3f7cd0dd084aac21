#pragma once

#include <cstdint>

namespace hvx {

// The window that hears from the server objects: a server that ended without being asked
// posts its registered status message here (both parameters 0). It is called from inside
// the poller's pass over the server table: an owner queues the message and acts on it
// later (as a posted window message is), never destroys servers within the call.
class ServerOwner {
public:
    virtual ~ServerOwner() = default;
    virtual void PostServerMessage(unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) = 0;
};

} // namespace hvx

#pragma once

#include <cstdint>

namespace hvx {

// The window that hears from the server objects: a server that ended without being asked
// posts its registered status message here (both parameters 0).
class ServerOwner {
public:
    virtual ~ServerOwner() = default;
    virtual void PostServerMessage(unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) = 0;
};

} // namespace hvx

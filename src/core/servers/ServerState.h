#pragma once

#include <cstdint>

namespace hvx {

enum ServerState : std::int32_t {
    Running = 0,  // service running, or console process alive
    Stopped = 1,  // initial; service stopped, or no live console process
    Starting = 2, // a start was issued; also any other service state but stop pending
    Stopping = 3, // a stop was issued, or the service reports stop pending
};

} // namespace hvx

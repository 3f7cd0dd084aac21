#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace hvx::test {

// Polls `condition` until it holds or `timeout` has passed; true when it held. The bounded
// wait for an event that tests use instead of a fixed sleep.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                    std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(step);
    }
    return condition();
}

} // namespace hvx::test

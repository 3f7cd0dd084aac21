/*
 * Supplies Clock with milliseconds from std::chrono::steady_clock, which never goes back, so the
 * difference of two readings measures elapsed time; the zero point is unspecified.
 */
#pragma once

#include "core/common/Clock.h"

#include <chrono>

namespace hvx {

// The real monotonic clock.
class SteadyClock : public Clock {
public:
    std::uint64_t NowMs() const override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
};

} // namespace hvx

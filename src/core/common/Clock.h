#pragma once

#include <cstdint>

namespace hvx {

// Milliseconds on a monotonic scale; only differences mean anything.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t NowMs() const = 0;
};

} // namespace hvx

#pragma once

#include <cstdint>
#include <string_view>

namespace hvx {

// The 64-bit FNV-1a hash of `bytes`: the same on every build and version (unlike
// std::hash), for names that must come out alike on every start.
constexpr std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace hvx

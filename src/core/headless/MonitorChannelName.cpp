#include "core/headless/MonitorChannelName.h"

#include <cstdint>

namespace hvx {

std::string MonitorChannelName(unsigned userId, std::string_view realInstallDir) {
    // "/opt/Halvex5" and "/opt/Halvex5/" are one directory.
    while (realInstallDir.size() > 1 && realInstallDir.back() == '/')
        realInstallDir.remove_suffix(1);
    // 64-bit FNV-1a: stable across builds and versions, unlike std::hash.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : realInstallDir) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return "Halvex5-" + std::to_string(userId) + "-" + hex;
}

} // namespace hvx

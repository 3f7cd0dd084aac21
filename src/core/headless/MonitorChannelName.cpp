/*
 * Builds the channel stem from the user id and a hash of the install directory, written as 16
 * lowercase hex digits.
 */
#include "core/headless/MonitorChannelName.h"

#include "core/common/Fnv1a64.h"

#include <cstdint>

namespace hvx {

std::string MonitorChannelName(unsigned userId, std::string_view realInstallDir) {
    // "/opt/Halvex5" and "/opt/Halvex5/" are one directory.
    while (realInstallDir.size() > 1 && realInstallDir.back() == '/')
        realInstallDir.remove_suffix(1);
    std::uint64_t hash = Fnv1a64(realInstallDir);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(16, '0');
    // Digits are filled from the last one, 4 bits at a time, so the high bits come first and
    // leading zeros stay.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return "Halvex5-" + std::to_string(userId) + "-" + hex;
}

} // namespace hvx

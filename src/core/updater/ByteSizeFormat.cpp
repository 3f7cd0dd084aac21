#include "core/updater/ByteSizeFormat.h"

#include <array>

namespace hvx {

std::string FormatByteSize(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    static constexpr std::array<const char*, 6> kUnits = {"KB", "MB", "GB", "TB", "PB", "EB"};
    using Wide = unsigned __int128;
    Wide unit = 1024;
    std::size_t index = 0;
    // The smallest unit in which the value stays below 1000.
    while (index + 1 < kUnits.size() && static_cast<Wide>(bytes) >= unit * 1000) {
        unit *= 1024;
        ++index;
    }
    // Hundredths of the unit, cut towards zero; exact in 128-bit integers.
    const Wide hundredths = static_cast<Wide>(bytes) * 100 / unit;
    const auto whole = static_cast<std::uint64_t>(hundredths / 100);
    const auto frac = static_cast<unsigned>(hundredths % 100);
    std::string text = std::to_string(whole);
    if (whole < 10) {
        text += '.';
        text += static_cast<char>('0' + frac / 10);
        text += static_cast<char>('0' + frac % 10);
    } else if (whole < 100) {
        text += '.';
        text += static_cast<char>('0' + frac / 10);
    }
    text += ' ';
    text += kUnits[index];
    return text;
}

} // namespace hvx

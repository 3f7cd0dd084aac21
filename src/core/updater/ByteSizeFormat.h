#pragma once

#include <cstdint>
#include <string>

namespace hvx {

// The short byte-size form of the desktop shell: whole bytes below one kilobyte ("512 bytes"),
// otherwise three significant digits, cut (not rounded), with KB, MB, GB, TB, PB or EB
// (1 KB = 1024 bytes): "1.30 KB", "22.9 KB", "100 KB", "0.97 MB". A value that would need
// four digits (1000 or more) moves to the next unit.
std::string FormatByteSize(std::uint64_t bytes);

} // namespace hvx

// Menu labels come from language files: split, strip and look them up whatever they hold.
#include "core/toolkit/MenuMeasures.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The lookup character comes from the first byte plus the low five bits of the second, so it
    // ranges up to 0x1FFF; for example, bytes 0x41 0x25 give 0x41 | 0x500 = 0x541.
    const char32_t ch = static_cast<char32_t>(data[0]) | (size > 1 ? (data[1] & 0x1Fu) << 8 : 0u);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> labels;
    std::size_t start = 0;
    // Using <= lets text that ends in '\n' still yield a last, empty line: "a\n" gives labels "a"
    // and "".
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        const hvx::MenuText parts = hvx::SplitMenuText(line);
        const std::string shown = hvx::StripMenuPrefix(parts.label);
        // Stripping the prefix may only shorten a label, never lengthen it.
        if (shown.size() > parts.label.size())
            __builtin_trap();
        labels.push_back(parts.label);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    const std::uint32_t answer = hvx::MenuCharLookup(labels, ch, hvx::menuflags::kPopup);
    // A nonzero answer must be kMenuCharExecute plus the index of one of the labels.
    if (answer != 0 &&
        (answer < hvx::kMenuCharExecute || answer - hvx::kMenuCharExecute >= labels.size()))
        __builtin_trap();
    return 0;
}

/*
 * Measures owner-drawn menu items and handles their text: heights from the font height, label and
 * accelerator split at a tab, '&' prefixes removed, and item sizes packed into 32-bit item data
 * that MeasureMenuItem unpacks again. MenuCharLookup maps a typed character to the position of the
 * item whose '&' prefix names it.
 */
#include "core/toolkit/MenuMeasures.h"

#include <algorithm>

namespace hvx {

namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

} // namespace

MenuItemHeights ComputeMenuItemHeights(int textHeight) {
    MenuItemHeights h;
    // Example: text height 13 gives 15, not over 16, so 20; text height 16 gives 18, so 22.
    // Separator for 13: 13 / 2 + 2 = 8.
    h.item = textHeight + 2 > 16 ? textHeight + 6 : 20;
    h.separator = textHeight / 2 + 2;
    return h;
}

MenuText SplitMenuText(std::string_view text) {
    const auto tab = text.find('\t');
    if (tab == std::string_view::npos)
        return MenuText{std::string(text), std::string()};
    return MenuText{std::string(text.substr(0, tab)), std::string(text.substr(tab + 1))};
}

std::string StripMenuPrefix(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&') {
            // A lone '&' is dropped, a trailing one too; '&&' keeps one '&' and skips the second
            // so it cannot start a prefix.
            if (i + 1 < label.size() && label[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += label[i];
    }
    return out;
}

std::uint32_t PackPopupItemData(int height, int widestAccelerator, int widestLabel) {
    const auto h = static_cast<std::uint32_t>(std::clamp(height, 0, 255));
    // Negative widths become 0 before the mod, so the byte wraps only for widths of 256 or more.
    const auto a = static_cast<std::uint32_t>(std::max(widestAccelerator, 0)) % 256u;
    const auto l = static_cast<std::uint32_t>(std::clamp(widestLabel, 0, 0xFFFF));
    return (l << 16) | (a << 8) | h;
}

std::uint32_t PackBarItemData(int textWidth) {
    return static_cast<std::uint32_t>(std::clamp(textWidth, 0, 0xFFFF)) << 16;
}

std::uint32_t PackSeparatorData(int height) {
    return static_cast<std::uint32_t>(std::clamp(height, 0, 255));
}

MenuItemSize MeasureMenuItem(std::uint32_t data) {
    MenuItemSize s;
    s.height = static_cast<int>(data & 0xFF);
    const int label = static_cast<int>(data >> 16);
    // Example: height 20, accelerator 40, label 100 gives 100 + 40 + 42 = 182 wide; height 0 marks
    // a bar item.
    if (s.height == 0)
        s.width = label + 4;
    else
        s.width = label + static_cast<int>((data >> 8) & 0xFF) + menulayout::kExtraWidth;
    return s;
}

std::uint32_t MenuCharLookup(const std::vector<std::string>& labels, char32_t ch,
                             std::uint32_t flags) {
    const bool popupNotSystem =
        (flags & menuflags::kPopup) != 0 && (flags & menuflags::kSysMenu) == 0;
    // Any other flag combination, such as a popup that is also the system menu, answers 0.
    if (!(popupNotSystem || flags == 0))
        return 0;
    // Only ASCII keys are upper-cased; any other character is compared by its exact UTF-8 bytes.
    const std::string key =
        ch < 0x80 ? std::string(1, UpperAscii(static_cast<char>(ch))) : Utf8Of(ch);
    for (std::size_t pos = 0; pos < labels.size(); ++pos) {
        std::string label = labels[pos];
        std::transform(label.begin(), label.end(), label.begin(), UpperAscii);
        if (label.size() < 2)
            continue;
        // i runs from size - 2 down to 0, so a '&' in the last byte is never tried and the
        // rightmost valid prefix wins; e.g. 'f' against "&FILE" matches at i = 0.
        for (std::size_t i = label.size() - 1; i-- > 0;) {
            if (label[i] != '&')
                continue;
            if (i > 0 && label[i - 1] == '&')
                continue;
            if (label.compare(i + 1, key.size(), key) == 0)
                return kMenuCharExecute + static_cast<std::uint32_t>(pos);
        }
    }
    return 0;
}

} // namespace hvx

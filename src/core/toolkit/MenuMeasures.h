#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// Heights of menu items derived from the menu font's text height.
struct MenuItemHeights {
    int item = 0;
    int separator = 0;
};
MenuItemHeights ComputeMenuItemHeights(int textHeight);

// An item text splits at its first tab into the label and the accelerator text.
struct MenuText {
    std::string label;
    std::string accelerator;
};
MenuText SplitMenuText(std::string_view text);

// The label as shown: "&x" shows x, "&&" shows one "&".
std::string StripMenuPrefix(std::string_view label);

// The sizes of an item, packed into its 32-bit item data:
//   popup item: height in bits 0-7, widest accelerator of the menu (mod 256) in 8-15,
//               widest label of the menu in 16-31;
//   bar item:   its own text width in 16-31, the rest 0;
//   separator:  its height in bits 0-7, the rest 0.
std::uint32_t PackPopupItemData(int height, int widestAccelerator, int widestLabel);
std::uint32_t PackBarItemData(int textWidth);
std::uint32_t PackSeparatorData(int height);

struct MenuItemSize {
    int width = 0;
    int height = 0;
};
// Size of an owner-drawn item from its item data: a bar item (height 0) is its text
// width + 4 wide; a popup item is widest label + widest accelerator + 42 wide.
MenuItemSize MeasureMenuItem(std::uint32_t itemData);

// Layout of a popup item row.
namespace menulayout {
constexpr int kIconStripWidth = 22; // light strip on the left, from x = left to 22
constexpr int kTextLeft = 30;       // labels start here
constexpr int kAccelRightGap = 12;  // accelerator's right edge this far in from the right
constexpr int kSeparatorLeft = 30;  // separators run from left + 30 to right - 1
constexpr int kShadowBand = 4;      // width of the shadow band right and below
constexpr int kExtraWidth = 42;     // item width beyond widest label + widest accelerator
} // namespace menulayout

// Menu flags that reach the keyboard lookup.
namespace menuflags {
constexpr std::uint32_t kPopup = 0x0010;
constexpr std::uint32_t kSysMenu = 0x2000;
} // namespace menuflags

// Answer of the keyboard lookup: 0 (let the system beep), or execute item `position`.
constexpr std::uint32_t kMenuCharExecute = 0x00020000u;

// Which item a typed character chooses: the first item whose label has "&" followed by
// the character (case-insensitive), not itself preceded by another "&", searched from
// the label's second-to-last character back to its first. Only for popup menus that are
// not the system menu, or when no flags are given. Labels are UTF-8; case folding is
// ASCII only.
std::uint32_t MenuCharLookup(const std::vector<std::string>& labels, char32_t ch,
                             std::uint32_t flags);

} // namespace hvx

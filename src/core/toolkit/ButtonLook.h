#pragma once

#include "core/toolkit/ColorModel.h"
#include "core/toolkit/SysColors.h"

#include <array>
#include <cstdint>

namespace hvx {

// State of a hover button at the moment it is drawn.
struct ButtonState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool isDefault = false; // the dialog's default button
    bool disabled = false;
};

// What a hover button paints: a one-pixel frame over a filled rectangle, the caption
// in one colour and, when focused, a focus rectangle 2 pixels inside.
struct ButtonLook {
    Colorref frame = 0;
    Colorref fill = 0;
    Colorref text = 0;
    bool focusRect = false;
};

ButtonLook ComputeButtonLook(const SysColors& colours, const ButtonState& state);

// The text colour of a pressed button.
constexpr Colorref kPressedTextColour = MakeRgb(240, 240, 240);

// Flags of the flat drop button: the low byte is the glyph.
namespace flatbtn {
constexpr std::uint16_t kGlyphDownArrow = 0x0002;
constexpr std::uint16_t kDisabled = 0x0100;
constexpr std::uint16_t kInDialog = 0x0200;
constexpr std::uint16_t kFlat = 0x0800;
constexpr std::uint16_t kPushed = 0x1000;
constexpr std::uint16_t kHot = 0x4000;
} // namespace flatbtn

struct FlatButtonLook {
    Colorref frame = 0;
    Colorref fill = 0;
    Colorref arrow = 0;
};

// Colours of the flat drop button for a rectangle of the given size. The arrow turns
// black on the hot fill; the fill is read back at (1, 1), which is the frame itself
// when the rectangle is too small to have an inside.
FlatButtonLook ComputeFlatButtonLook(const SysColors& colours, std::uint16_t flags, int width,
                                     int height);

// One horizontal line of the drop arrow, x0..x1 inclusive at y.
struct HLine {
    int x0, x1, y;
};
// The 4-line down arrow for the rectangle (left, top, right, bottom): tip at
// ((left + right) / 2, (top + bottom) / 2 + 2), base 7 pixels wide 3 pixels above it.
std::array<HLine, 4> DropArrowLines(int left, int top, int right, int bottom);

// Which flags the combo box hands the flat painter.
std::uint16_t ComboDropButtonFlags(bool enabled, bool hovered, bool dropped);

// The combo box's frames: outer one-pixel frame, inner frame and separator line.
struct ComboFrameLook {
    Colorref outer = 0;
    Colorref inner = 0;
};
ComboFrameLook ComputeComboFrameLook(const SysColors& colours, bool enabled, bool hovered,
                                     bool dropped);

} // namespace hvx

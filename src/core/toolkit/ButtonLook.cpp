/*
 * Chooses colours from system colours and state flags for the hover button, the flat combo drop
 * button and the combo frame, drawing nothing itself. ComboDropButtonFlags builds the flags that
 * ComputeFlatButtonLook reads, and DropArrowLines gives the arrow's geometry.
 */
#include "core/toolkit/ButtonLook.h"

namespace hvx {

ButtonLook ComputeButtonLook(const SysColors& c, const ButtonState& st) {
    ButtonLook look;
    // Disabled wins over hover and press: a disabled button keeps the plain frame and face-based
    // fill.
    if (!st.disabled && (st.hovered || st.pressed)) {
        look.frame = c.highlight;
        look.fill = st.pressed ? HlsAdjust(c.highlight, 50, -50) : HlsAdjust(c.highlight, 80, -66);
    } else {
        look.frame = (st.focused || st.isDefault) ? c.dkShadow3d : c.btnShadow;
        look.fill = HlsAdjust(c.btnFace, 15, 0);
    }
    if (st.disabled)
        look.text = c.grayText;
    else if (st.pressed)
        look.text = kPressedTextColour;
    else if (st.hovered)
        look.text = MakeRgb(0, 0, 0);
    else
        look.text = c.btnText;
    look.focusRect = st.focused;
    return look;
}

FlatButtonLook ComputeFlatButtonLook(const SysColors& c, std::uint16_t flags, int width,
                                     int height) {
    const bool disabled = (flags & flatbtn::kDisabled) != 0;
    const bool hot = (flags & flatbtn::kHot) != 0;
    const bool pushed = (flags & flatbtn::kPushed) != 0;
    const Colorref pressedFill = HlsAdjust(c.highlight, 50, -50);
    const Colorref hotFill = HlsAdjust(c.highlight, 70, -57);

    FlatButtonLook look;
    look.fill = c.btnFace;
    if (!disabled && hot) {
        look.frame = c.highlight;
        look.fill = pushed ? pressedFill : hotFill;
    } else {
        look.frame = (flags & flatbtn::kInDialog) ? c.btnShadow : c.window;
    }
    // The pixel at (1, 1) is the fill when the rectangle has an inside, else the frame.
    const Colorref probe = (width > 2 && height > 2) ? look.fill : look.frame;
    if (!disabled)
        look.arrow = (probe == hotFill) ? MakeRgb(0, 0, 0) : c.btnText;
    else
        look.arrow = c.btnText;
    // Pushed overrides the colour chosen above, even when disabled; otherwise disabled gives gray.
    if (pushed)
        look.arrow = kPressedTextColour;
    else if (disabled)
        look.arrow = c.grayText;
    return look;
}

std::array<HLine, 4> DropArrowLines(int left, int top, int right, int bottom) {
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2 + 2;
    std::array<HLine, 4> lines{};
    for (int i = 0; i < 4; ++i)
        lines[static_cast<std::size_t>(i)] = HLine{cx - i, cx + i, cy - i};
    return lines;
}

std::uint16_t ComboDropButtonFlags(bool enabled, bool hovered, bool dropped) {
    std::uint16_t f = flatbtn::kGlyphDownArrow | flatbtn::kFlat | flatbtn::kInDialog;
    if (!enabled)
        f |= flatbtn::kDisabled;
    if (hovered)
        f |= flatbtn::kHot;
    // Dropped also sets hot, because ComputeFlatButtonLook uses the pushed fill only when hot is
    // set.
    if (dropped)
        f |= flatbtn::kPushed | flatbtn::kHot;
    return f;
}

ComboFrameLook ComputeComboFrameLook(const SysColors& c, bool enabled, bool hovered, bool dropped) {
    ComboFrameLook look;
    look.outer = (dropped || hovered) ? c.highlight : c.btnShadow;
    look.inner = enabled ? c.window : c.btnFace;
    return look;
}

} // namespace hvx

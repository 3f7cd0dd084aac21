/*
 * Tests the colour choices for drawing push buttons, flat drop-down buttons and combo box frames,
 * all from one palette of classic system colours. Each test is a table that maps a state or a flag
 * set to the expected frame, fill, text or arrow colour. The hover, hot and pressed fills are not
 * written as bytes but derived from the highlight with HlsAdjust, and one test pins the bytes of
 * two of them. Other tests check where the arrow's lines sit and which flags a combo box passes to
 * its drop button.
 */
#include "core/toolkit/ButtonLook.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// One palette is shared by every test, so the expected colours come from ClassicSysColors and not
// from the machine's current theme.
const SysColors kColours = ClassicSysColors();

// Read across the table: hover or press takes the highlight frame. A pressed button, even with the
// mouse away, gets the darker pressed fill and light text, while hover gets the paler fill and
// black text. Focus or default changes the idle frame to dkShadow3d, but only focus draws the
// focus rectangle, and it stays while hovered. Disabled ignores hover and press and gives a shadow
// frame, face fill and grey text, though default still darkens the frame.
TEST(ButtonLook, DecisionTable) {
    const Colorref hl = kColours.highlight;
    const Colorref pressedFill = HlsAdjust(hl, 50, -50);
    const Colorref hoverFill = HlsAdjust(hl, 80, -66);
    const Colorref faceFill = HlsAdjust(kColours.btnFace, 15, 0);
    const Colorref black = MakeRgb(0, 0, 0);
    const Colorref light = MakeRgb(240, 240, 240);
    struct Case {
        const char* name;
        // The five flags of st follow the order in the column heading above the table.
        ButtonState st;
        Colorref frame, fill, text;
        bool focusRect;
    };
    //                         hovered pressed focused default disabled
    const Case cases[] = {
        {"normal",
         {false, false, false, false, false},
         kColours.btnShadow,
         faceFill,
         kColours.btnText,
         false},
        {"hovered", {true, false, false, false, false}, hl, hoverFill, black, false},
        {"pressed", {true, true, false, false, false}, hl, pressedFill, light, false},
        {"pressed, mouse away", {false, true, false, false, false}, hl, pressedFill, light, false},
        {"focused",
         {false, false, true, false, false},
         kColours.dkShadow3d,
         faceFill,
         kColours.btnText,
         true},
        {"default",
         {false, false, false, true, false},
         kColours.dkShadow3d,
         faceFill,
         kColours.btnText,
         false},
        {"default, hovered", {true, false, false, true, false}, hl, hoverFill, black, false},
        {"focused, hovered", {true, false, true, false, false}, hl, hoverFill, black, true},
        {"disabled",
         {false, false, false, false, true},
         kColours.btnShadow,
         faceFill,
         kColours.grayText,
         false},
        {"disabled, hovered",
         {true, false, false, false, true},
         kColours.btnShadow,
         faceFill,
         kColours.grayText,
         false},
        {"disabled, pressed",
         {true, true, false, false, true},
         kColours.btnShadow,
         faceFill,
         kColours.grayText,
         false},
        {"disabled default",
         {false, false, false, true, true},
         kColours.dkShadow3d,
         faceFill,
         kColours.grayText,
         false},
    };
    for (const Case& c : cases) {
        const ButtonLook look = ComputeButtonLook(kColours, c.st);
        EXPECT_EQ(look.frame, c.frame) << c.name;
        EXPECT_EQ(look.fill, c.fill) << c.name;
        EXPECT_EQ(look.text, c.text) << c.name;
        EXPECT_EQ(look.focusRect, c.focusRect) << c.name;
    }
}

// The pressed and hover fills use different lightness and saturation percentages, which is what
// keeps them apart.
TEST(ButtonLook, DerivedFillsOfTheClassicHighlight) {
    // Fixed bytes of the classic highlight RGB(49,106,197): the pressed fill is darker
    // than the hover fill, both lighter than the highlight itself.
    const Colorref pressed = HlsAdjust(kColours.highlight, 50, -50);
    const Colorref hover = HlsAdjust(kColours.highlight, 80, -66);
    EXPECT_EQ(pressed, MakeRgb(169, 185, 208));
    EXPECT_EQ(hover, MakeRgb(222, 226, 233));
}

// Flat buttons use their own hot fill (70, -57), which differs from the push button's hover fill.
// Outside a dialog the idle frame is the window colour instead of the shadow. When disabled, hot
// no longer changes the frame or the fill.
TEST(FlatButtonLook, DecisionTable) {
    using namespace flatbtn;
    const Colorref pressedFill = HlsAdjust(kColours.highlight, 50, -50);
    const Colorref hotFill = HlsAdjust(kColours.highlight, 70, -57);
    const std::uint16_t base = kGlyphDownArrow | kFlat | kInDialog;
    struct Case {
        const char* name;
        std::uint16_t flags;
        Colorref frame, fill, arrow;
    };
    const Case cases[] = {
        {"normal", base, kColours.btnShadow, kColours.btnFace, kColours.btnText},
        {"normal outside a dialog", kGlyphDownArrow | kFlat, kColours.window, kColours.btnFace,
         kColours.btnText},
        {"hot", static_cast<std::uint16_t>(base | kHot), kColours.highlight, hotFill,
         MakeRgb(0, 0, 0)},
        {"pushed", static_cast<std::uint16_t>(base | kHot | kPushed), kColours.highlight,
         pressedFill, MakeRgb(240, 240, 240)},
        {"disabled", static_cast<std::uint16_t>(base | kDisabled), kColours.btnShadow,
         kColours.btnFace, kColours.grayText},
        {"disabled hot", static_cast<std::uint16_t>(base | kDisabled | kHot), kColours.btnShadow,
         kColours.btnFace, kColours.grayText},
        // Pushed wins over disabled for the arrow colour.
        {"disabled pushed", static_cast<std::uint16_t>(base | kDisabled | kPushed),
         kColours.btnShadow, kColours.btnFace, MakeRgb(240, 240, 240)},
    };
    for (const Case& c : cases) {
        // The 17 by 20 size leaves the button an inside, so the arrow colour follows the fill. The
        // next test shows a size without one.
        const FlatButtonLook look = ComputeFlatButtonLook(kColours, c.flags, 17, 20);
        EXPECT_EQ(look.frame, c.frame) << c.name;
        EXPECT_EQ(look.fill, c.fill) << c.name;
        EXPECT_EQ(look.arrow, c.arrow) << c.name;
    }
}

// The arrow is picked from the colour read back, so the flags alone do not decide it.
TEST(FlatButtonLook, ArrowColourFollowsThePixelReadBack) {
    using namespace flatbtn;
    // A face colour that happens to equal the hot fill turns the arrow black as well.
    SysColors c = kColours;
    c.btnFace = HlsAdjust(c.highlight, 70, -57);
    EXPECT_EQ(ComputeFlatButtonLook(c, kGlyphDownArrow | kFlat, 17, 20).arrow, MakeRgb(0, 0, 0));
    // Too small to have an inside: the pixel read back is the frame, not the hot fill.
    EXPECT_EQ(ComputeFlatButtonLook(kColours, kGlyphDownArrow | kFlat | kHot, 2, 20).arrow,
              kColours.btnText);
}

// DropArrowLines gives four horizontal lines for a down arrow in the rectangle from (100, 0) to
// (117, 20), with lines[0] as the tip and lines[3] as the base.
TEST(FlatButtonLook, ArrowIsFourLinesWithTheTipBelow) {
    const auto lines = DropArrowLines(100, 0, 117, 20);
    // cx = 108, cy = 12: tip one pixel at y 12, base 7 pixels at y 9.
    EXPECT_EQ(lines[0].x0, 108);
    EXPECT_EQ(lines[0].x1, 108);
    EXPECT_EQ(lines[0].y, 12);
    EXPECT_EQ(lines[3].x0, 105);
    EXPECT_EQ(lines[3].x1, 111);
    EXPECT_EQ(lines[3].y, 9);
    // Each line is two pixels wider than the one before: x1 - x0 is 0, 2, 4 and 6, so the lines
    // are 1, 3, 5 and 7 pixels long. Only the tip's and the base's y are checked.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].x1 - lines[static_cast<std::size_t>(i)].x0,
                  2 * i);
}

TEST(ComboLook, FlagsAndFrames) {
    using namespace flatbtn;
    const std::uint16_t base = kGlyphDownArrow | kFlat | kInDialog;
    // The arguments are enabled, hovered and dropped, as in the frame table below. Dropped adds
    // both kHot and kPushed, and a disabled, hovered combo still gets kHot alongside kDisabled.
    EXPECT_EQ(ComboDropButtonFlags(true, false, false), base);
    EXPECT_EQ(ComboDropButtonFlags(true, true, false), base | kHot);
    EXPECT_EQ(ComboDropButtonFlags(true, false, true), base | kHot | kPushed);
    EXPECT_EQ(ComboDropButtonFlags(false, true, false), base | kDisabled | kHot);

    struct Case {
        bool enabled, hovered, dropped;
        Colorref outer, inner;
    };
    // The outer frame is the highlight when the combo is hovered or dropped and the shadow
    // otherwise. The inner frame is the window colour when enabled and the face colour when
    // disabled.
    const Case cases[] = {
        {true, false, false, kColours.btnShadow, kColours.window},
        {true, true, false, kColours.highlight, kColours.window},
        {true, false, true, kColours.highlight, kColours.window},
        {false, false, false, kColours.btnShadow, kColours.btnFace},
    };
    for (const Case& c : cases) {
        const ComboFrameLook look =
            ComputeComboFrameLook(kColours, c.enabled, c.hovered, c.dropped);
        EXPECT_EQ(look.outer, c.outer);
        EXPECT_EQ(look.inner, c.inner);
    }
}

} // namespace
} // namespace hvx

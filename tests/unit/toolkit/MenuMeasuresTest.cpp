#include "core/toolkit/MenuMeasures.h"
#include "core/toolkit/MenuItemLook.h"
#include "core/toolkit/MenuShadow.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace hvx {
namespace {

TEST(MenuMeasures, ItemAndSeparatorHeights) {
    struct Case {
        int text, item, separator;
    };
    const Case cases[] = {{13, 20, 8},  {14, 20, 9},  {15, 21, 9},
                          {16, 22, 10}, {20, 26, 12}, {0, 20, 2}};
    for (const Case& c : cases) {
        const MenuItemHeights h = ComputeMenuItemHeights(c.text);
        EXPECT_EQ(h.item, c.item) << c.text;
        EXPECT_EQ(h.separator, c.separator) << c.text;
    }
}

TEST(MenuMeasures, SplitAtTheFirstTab) {
    struct Case {
        const char* text;
        const char* label;
        const char* accel;
    };
    const Case cases[] = {{"Exit\tAlt+F4", "Exit", "Alt+F4"},
                          {"Open", "Open", ""},
                          {"A\tB\tC", "A", "B\tC"},
                          {"\tCtrl+S", "", "Ctrl+S"},
                          {"", "", ""}};
    for (const Case& c : cases) {
        const MenuText t = SplitMenuText(c.text);
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.accelerator, c.accel);
    }
}

TEST(MenuMeasures, PrefixStripping) {
    EXPECT_EQ(StripMenuPrefix("Save &As"), "Save As");
    EXPECT_EQ(StripMenuPrefix("R&&D"), "R&D");
    EXPECT_EQ(StripMenuPrefix("&&&x"), "&x");
    EXPECT_EQ(StripMenuPrefix("end&"), "end");
    EXPECT_EQ(StripMenuPrefix("plain"), "plain");
}

TEST(MenuMeasures, ItemDataPackingAndMeasure) {
    // Labels Open and Settings, one accelerator Ctrl+S: every item carries the widest
    // label (Settings, say 47 px) and the widest accelerator (Ctrl+S, 35 px).
    const int settings = 47, ctrlS = 35, height = 20;
    const std::uint32_t data = PackPopupItemData(height, ctrlS, settings);
    EXPECT_EQ(data >> 16, 47u);
    EXPECT_EQ((data >> 8) & 0xFF, 35u);
    EXPECT_EQ(data & 0xFF, 20u);
    const MenuItemSize s = MeasureMenuItem(data);
    EXPECT_EQ(s.width, 47 + 35 + 42);
    EXPECT_EQ(s.height, 20);

    // An accelerator wider than 255 is kept modulo 256.
    EXPECT_EQ((PackPopupItemData(20, 300, 10) >> 8) & 0xFF, 300u % 256u);
    // Bar items: own text width, measured + 4, height 0.
    const std::uint32_t bar = PackBarItemData(33);
    EXPECT_EQ(bar, 33u * 65536u);
    EXPECT_EQ(MeasureMenuItem(bar).width, 37);
    EXPECT_EQ(MeasureMenuItem(bar).height, 0);
    // Separators: height only; width 0 + 0 + 42.
    EXPECT_EQ(PackSeparatorData(8), 8u);
    EXPECT_EQ(MeasureMenuItem(PackSeparatorData(8)).height, 8);
    EXPECT_EQ(MeasureMenuItem(PackSeparatorData(8)).width, 42);
    // Out-of-range values cannot spill into the neighbouring fields.
    EXPECT_EQ(PackPopupItemData(300, 0, 0), 255u);
    EXPECT_EQ(PackPopupItemData(20, 0, 70000) >> 16, 0xFFFFu);
}

TEST(MenuCharLookup, Table) {
    const std::vector<std::string> labels = {"Open", "Save &As", "R&&D", "&Exit", "E&xtra"};
    const std::uint32_t popup = menuflags::kPopup;
    struct Case {
        char32_t ch;
        std::uint32_t flags;
        std::uint32_t answer;
    };
    const Case cases[] = {
        {'a', popup, kMenuCharExecute + 1},
        {'A', popup, kMenuCharExecute + 1},
        {'A', 0, kMenuCharExecute + 1}, // no flags at all: looked up too
        {'d', popup, 0},                // R&&D: the doubled ampersand is no prefix
        {'e', popup, kMenuCharExecute + 3},
        {'x', popup, kMenuCharExecute + 4},
        {'o', popup, 0}, // Open has no prefix
        {'a', popup | menuflags::kSysMenu, 0},
        {'a', 0x0400, 0}, // flags that are not a popup menu
        {'z', popup, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuCharLookup(labels, c.ch, c.flags), c.answer) << static_cast<char>(c.ch);
}

TEST(MenuCharLookup, EdgesOfTheLabel) {
    // A trailing "&" follows nothing; the first character can be the prefix.
    EXPECT_EQ(MenuCharLookup({"abc&"}, 'c', 0), 0u);
    EXPECT_EQ(MenuCharLookup({"&a"}, 'a', 0), kMenuCharExecute);
    EXPECT_EQ(MenuCharLookup({""}, 'a', 0), 0u);
    // The search runs from the end, but any "&x" in the label matches.
    EXPECT_EQ(MenuCharLookup({"&b &a"}, 'b', 0), kMenuCharExecute);
    // "&&&D": the third ampersand is preceded by another and is skipped.
    EXPECT_EQ(MenuCharLookup({"&&&D"}, 'd', 0), 0u);
    // Korean label with an ASCII mnemonic in brackets.
    EXPECT_EQ(MenuCharLookup({"\xEC\x84\xA4\xEC\xA0\x95(&S)"}, 's', 0), kMenuCharExecute);
    // The first of several matching items wins.
    EXPECT_EQ(MenuCharLookup({"x", "&Go", "&Gone"}, 'g', 0), kMenuCharExecute + 1);
}

TEST(MenuShadow, FactorTables) {
    // Right band rows 4.. for the four columns.
    const int right[4][5] = {
        {93, 93, 93, 93, 93}, {93, 93, 88, 88, 88}, {93, 88, 83, 83, 83}, {93, 88, 83, 78, 78}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(RightBandFactor(c, r + 4), right[c][r]) << c << "," << r;
    const int bottom[4][4] = {
        {93, 93, 93, 93}, {93, 93, 88, 88}, {93, 88, 83, 83}, {93, 88, 83, 78}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(BottomBandFactor(i, j), bottom[i][j]) << i << "," << j;
    EXPECT_EQ(BottomBandFactor(50, 3), 78);
    EXPECT_EQ(DarkenChannel(200, 78), 156);
    EXPECT_EQ(DarkenChannel(255, 93), 237);
}

TEST(MenuShadow, BandCoversTheRightAndBottomStripsOnce) {
    const int w = 60, h = 40;
    std::map<std::pair<int, int>, int> seen;
    ForEachShadowPixel(w, h, [&](int x, int y, int f) {
        EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h);
        EXPECT_TRUE(x >= w - 4 || y >= h - 4) << x << "," << y;
        EXPECT_EQ(seen.count({x, y}), 0u) << "twice at " << x << "," << y;
        seen[{x, y}] = f;
    });
    // Next to the menu the band is darkest, at the outer edge lightest.
    EXPECT_EQ(seen.at({w - 4, 20}), 78);
    EXPECT_EQ(seen.at({w - 1, 20}), 93);
    EXPECT_EQ(seen.at({30, h - 4}), 78);
    EXPECT_EQ(seen.at({30, h - 1}), 93);
    // The band starts a little down and in: nothing at the top-right and bottom-left corners.
    EXPECT_EQ(seen.count({w - 1, 0}), 0u);
    EXPECT_EQ(seen.count({w - 1, 5}), 0u);
    EXPECT_EQ(seen.count({w - 4, 4}), 1u);
    EXPECT_EQ(seen.count({0, h - 1}), 0u);
    EXPECT_EQ(seen.count({4, h - 1}), 0u); // tapers: i = 0 starts at j = 2
    EXPECT_EQ(seen.count({4, h - 3}), 1u);
    // The bottom-right corner is tapered, not square.
    EXPECT_EQ(seen.count({w - 1, h - 1}), 0u);
    EXPECT_EQ(seen.count({w - 2, h - 2}), 1u);
    // Right band: 4 columns of h - 8 .. rows; bottom band: w - 8 full columns plus the
    // tapered ends.
    int rightCount = 0;
    for (auto& [p, f] : seen)
        rightCount += (p.first >= w - 4 && p.second < h - 4) ? 1 : 0;
    EXPECT_GT(rightCount, 4 * (h - 12));
}

TEST(MenuShadow, TinyWindowsStayInside) {
    for (int w = 0; w < 10; ++w)
        for (int h = 0; h < 10; ++h)
            ForEachShadowPixel(
                w, h, [&](int x, int y, int) { EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h); });
}

TEST(MenuItemLook, DecisionTable) {
    const SysColors c = ClassicSysColors();
    const Colorref hotFill = HlsAdjust(c.highlight, 70, -57);
    const Colorref pressedFill = HlsAdjust(c.highlight, 50, -50);
    const Colorref disabledFill = HlsAdjust(c.btnFace, 73, 0);
    const Colorref grey = HlsAdjust(c.btnFace, -18, 0);
    const Colorref silhouetteDisabled = HlsAdjust(c.btnFace, -27, 0);

    { // plain popup item
        const MenuItemLook l = ComputeMenuItemLook(c, {});
        EXPECT_FALSE(l.highlightFrame);
        EXPECT_EQ(l.iconStrip, HlsAdjust(c.btnFace, 20, 0));
        EXPECT_EQ(l.textArea, HlsAdjust(c.btnFace, 75, 0));
        EXPECT_EQ(l.text, c.menuText);
    }
    { // selected popup item
        MenuItemState st;
        st.selected = true;
        const MenuItemLook l = ComputeMenuItemLook(c, st);
        EXPECT_EQ(l.highlightFrame, c.highlight);
        EXPECT_EQ(l.highlightFill, hotFill);
    }
    { // selected disabled
        MenuItemState st;
        st.selected = st.disabled = true;
        const MenuItemLook l = ComputeMenuItemLook(c, st);
        EXPECT_EQ(l.highlightFill, disabledFill);
        EXPECT_EQ(l.text, grey);
    }
    { // inactive wins over disabled for the text
        MenuItemState st;
        st.inactive = st.disabled = true;
        EXPECT_EQ(ComputeMenuItemLook(c, st).text, c.btnShadow);
    }
    { // pressed bar item and hot bar item
        MenuItemState st;
        st.bar = st.selected = true;
        MenuItemLook l = ComputeMenuItemLook(c, st);
        EXPECT_EQ(l.highlightFrame, c.dkShadow3d);
        EXPECT_EQ(l.highlightFill, HlsAdjust(c.btnFace, 20, 0));
        EXPECT_TRUE(l.pressedBarShadow);
        st.selected = false;
        st.hot = true;
        l = ComputeMenuItemLook(c, st);
        EXPECT_EQ(l.highlightFrame, c.highlight);
        EXPECT_FALSE(l.pressedBarShadow);
        st.inactive = true;
        EXPECT_FALSE(ComputeMenuItemLook(c, st).highlightFrame);
        EXPECT_EQ(ComputeMenuItemLook(c, st).textArea, c.btnFace);
    }
    { // check box fills
        MenuItemState st;
        st.checked = true;
        EXPECT_EQ(ComputeMenuItemLook(c, st).checkBoxFill, hotFill);
        EXPECT_TRUE(ComputeMenuItemLook(c, st).checkMark);
        st.selected = true;
        EXPECT_EQ(ComputeMenuItemLook(c, st).checkBoxFill, pressedFill);
        st.disabled = true;
        EXPECT_EQ(ComputeMenuItemLook(c, st).checkBoxFill, disabledFill);
        st.radio = true;
        const MenuItemLook l = ComputeMenuItemLook(c, st);
        EXPECT_TRUE(l.radioMark);
        EXPECT_FALSE(l.checkMark);
        EXPECT_EQ(l.markColour, silhouetteDisabled);
    }
    { // pictures: rise on selection, greyed (not a flat silhouette) when disabled, flat when
      // checked
        MenuItemState st;
        st.hasPicture = true;
        MenuItemLook l = ComputeMenuItemLook(c, st);
        EXPECT_FALSE(l.silhouette);
        EXPECT_TRUE(l.drawPicture);
        EXPECT_EQ(l.pictureOffset, 3);
        st.selected = true;
        l = ComputeMenuItemLook(c, st);
        EXPECT_EQ(l.silhouette, HlsAdjust(c.highlight, 50, -66));
        EXPECT_EQ(l.silhouetteOffset, 4);
        EXPECT_EQ(l.pictureOffset, 2);
        st.checked = true;
        l = ComputeMenuItemLook(c, st);
        EXPECT_FALSE(l.silhouette);
        EXPECT_EQ(l.pictureOffset, 3);
        EXPECT_FALSE(l.checkMark); // the picture stands in for the mark
        EXPECT_FALSE(l.greyPicture);
        for (const bool checked : {true, false}) {
            st.checked = checked;
            st.disabled = true;
            l = ComputeMenuItemLook(c, st);
            EXPECT_FALSE(l.silhouette) << "a silhouette alone is a solid grey block";
            EXPECT_TRUE(l.drawPicture);
            EXPECT_TRUE(l.greyPicture);
            EXPECT_EQ(l.pictureOffset, 3) << "a disabled picture does not rise";
            EXPECT_EQ(l.greyDark, HlsAdjust(c.btnFace, -40, 0));
            EXPECT_EQ(l.greyLight, HlsAdjust(c.btnFace, 60, 0));
        }
    }
    { // greyed pixels keep their brightness order and lose their colour
        const Colorref dark = MakeRgb(80, 80, 80), light = MakeRgb(230, 230, 230);
        EXPECT_EQ(GreyedColour(MakeRgb(0, 0, 0), dark, light), dark);
        EXPECT_EQ(GreyedColour(MakeRgb(255, 255, 255), dark, light), light);
        const Colorref red = GreyedColour(MakeRgb(220, 40, 30), dark, light);
        const Colorref blue = GreyedColour(MakeRgb(40, 90, 220), dark, light);
        const Colorref yellow = GreyedColour(MakeRgb(250, 220, 40), dark, light);
        for (const Colorref g : {red, blue, yellow})
            EXPECT_TRUE(RedOf(g) == GreenOf(g) && GreenOf(g) == BlueOf(g)) << std::hex << g;
        EXPECT_LT(RedOf(red), RedOf(yellow));
        EXPECT_GT(RedOf(red), RedOf(dark));
        EXPECT_LT(RedOf(yellow), RedOf(light));
    }
    { // default item is bold; frame colours
        MenuItemState st;
        st.isDefault = true;
        EXPECT_TRUE(ComputeMenuItemLook(c, st).boldLabel);
        const MenuFrameLook f = ComputeMenuFrameLook(c);
        EXPECT_EQ(f.outer, c.dkShadow3d);
        EXPECT_EQ(f.inner, HlsAdjust(c.btnFace, 75, 0));
    }
}

} // namespace
} // namespace hvx

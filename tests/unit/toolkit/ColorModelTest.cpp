/*
 * Checks the packed RGB and HLS colour helpers: their byte layout, known conversions, grey
 * handling, HlsAdjust at its extremes and its clamping. The last test compares every conversion
 * with a table printed by a separate reference program. That program is run through popen from the
 * command named by HVX_HLS_REFERENCE, and each output line starts with R, H or A.
 */
#include "core/toolkit/ColorModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace hvx {
namespace {

TEST(ColorModel, LayoutsPutRedAndHueInTheLowByte) {
    // Both packings keep the first component in the low byte and a zero top byte: RGB 0x12, 0x34,
    // 0x56 packs as 0x00563412, and HLS 1, 2, 3 packs as 0x00030201.
    EXPECT_EQ(MakeRgb(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(RedOf(0x00563412u), 0x12);
    EXPECT_EQ(GreenOf(0x00563412u), 0x34);
    EXPECT_EQ(BlueOf(0x00563412u), 0x56);
    EXPECT_EQ(MakeHls(1, 2, 3), 0x00030201u);
    EXPECT_EQ(HueOf(0x00030201u), 1);
    EXPECT_EQ(LightnessOf(0x00030201u), 2);
    EXPECT_EQ(SaturationOf(0x00030201u), 3);
}

TEST(ColorModel, KnownColours) {
    struct Case {
        Colorref rgb;
        int hue, light, sat;
    };
    // The hue byte spans a full turn, so green lands at 85 and blue at 170, a third and two thirds
    // of 255. Pure colours get lightness 127, while mid grey gets 128.
    const Case cases[] = {
        {MakeRgb(255, 255, 255), 0, 255, 0},
        {MakeRgb(0, 0, 0), 0, 0, 0},
        // The red formula gives exactly 360 degrees, which is kept: hue byte 255.
        {MakeRgb(255, 0, 0), 255, 127, 255},
        {MakeRgb(0, 255, 0), 85, 127, 255},
        {MakeRgb(0, 0, 255), 170, 127, 255},
        {MakeRgb(128, 128, 128), 0, 128, 0},
    };
    for (const Case& c : cases) {
        const PackedHls v = RgbToHls(c.rgb);
        EXPECT_EQ(HueOf(v), c.hue) << std::hex << c.rgb;
        EXPECT_EQ(LightnessOf(v), c.light) << std::hex << c.rgb;
        EXPECT_EQ(SaturationOf(v), c.sat) << std::hex << c.rgb;
    }
}

TEST(ColorModel, HighBitsOfTheInputAreIgnored) {
    // Only the low 24 bits count, so a top byte of 0xFF changes nothing.
    EXPECT_EQ(RgbToHls(0xFF0000FFu), RgbToHls(0x000000FFu));
}

TEST(ColorModel, GreyWithoutSaturationKeepsTheLightnessByteWhateverTheHue) {
    // With saturation 0, every hue gives the grey whose three channels equal the lightness byte,
    // including the ends 0 and 255.
    for (int hue : {0, 1, 100, 255})
        for (int l : {0, 1, 127, 128, 254, 255})
            EXPECT_EQ(
                HlsToRgb(MakeHls(static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(l), 0)),
                MakeRgb(static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(l),
                        static_cast<std::uint8_t>(l)));
}

TEST(ColorModel, AdjustExtremes) {
    // Full lightness is white whatever the colour; full darkness is black.
    for (Colorref c : {MakeRgb(49, 106, 197), MakeRgb(255, 0, 0), MakeRgb(10, 20, 30)}) {
        EXPECT_EQ(HlsAdjust(c, 100, 0), MakeRgb(255, 255, 255));
        EXPECT_EQ(HlsAdjust(c, -100, 0), MakeRgb(0, 0, 0));
        // (0, 0) is the round trip through the model.
        EXPECT_EQ(HlsAdjust(c, 0, 0), HlsToRgb(RgbToHls(c)));
    }
    // The round trip may change a colour by rounding.
    EXPECT_NE(HlsToRgb(RgbToHls(MakeRgb(49, 106, 197))), MakeRgb(49, 106, 197));
}

// The lightness and saturation percentages are clamped to -100..100 first, so 250 acts as 100 and
// -400 acts as -100.
TEST(ColorModel, AdjustPercentagesBeyondTheRangeAreClamped) {
    const Colorref c = MakeRgb(49, 106, 197);
    EXPECT_EQ(HlsAdjust(c, 250, 0), HlsAdjust(c, 100, 0));
    EXPECT_EQ(HlsAdjust(c, -250, 0), HlsAdjust(c, -100, 0));
    EXPECT_EQ(HlsAdjust(c, 0, 400), HlsAdjust(c, 0, 100));
    EXPECT_EQ(HlsAdjust(c, 0, -400), HlsAdjust(c, 0, -100));
}

// Compares every line of the independent reference's table with the production code.
TEST(ColorModel, MatchesTheIndependentReferenceTable) {
    // The unique_ptr calls pclose when it leaves scope, including the early return of a failed
    // assertion. A null result from popen fails the next line.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(HVX_HLS_REFERENCE, "r"), pclose);
    ASSERT_TRUE(pipe) << "cannot run " << HVX_HLS_REFERENCE;
    char line[128];
    int rgbLines = 0, hlsLines = 0, adjustLines = 0, mismatches = 0;
    // fgets reads one table line at a time into the 128-byte buffer.
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        unsigned a = 0, b = 0;
        int dl = 0, ds = 0;
        // Each line is tried as R (RGB to HLS), then H (HLS to RGB), then A (adjust by lightness
        // and saturation deltas). A line that fits none of them fails the test.
        if (std::sscanf(line, "R %x %x", &a, &b) == 2) {
            ++rgbLines;
            // Every mismatch is counted, but only the first 19 are reported, because the 20th
            // brings the count to 20 and the check < 20 no longer holds.
            if (RgbToHls(a) != b && ++mismatches < 20)
                ADD_FAILURE() << "RgbToHls(" << std::hex << a << ") = " << RgbToHls(a)
                              << ", reference " << b;
        } else if (std::sscanf(line, "H %x %x", &a, &b) == 2) {
            ++hlsLines;
            if (HlsToRgb(a) != b && ++mismatches < 20)
                ADD_FAILURE() << "HlsToRgb(" << std::hex << a << ") = " << HlsToRgb(a)
                              << ", reference " << b;
        } else if (std::sscanf(line, "A %x %d %d %x", &a, &dl, &ds, &b) == 4) {
            ++adjustLines;
            if (HlsAdjust(a, dl, ds) != b && ++mismatches < 20)
                ADD_FAILURE() << "HlsAdjust(" << std::hex << a << std::dec << ", " << dl << ", "
                              << ds << ") = " << std::hex << HlsAdjust(a, dl, ds) << ", reference "
                              << b;
        } else {
            ADD_FAILURE() << "unreadable reference line: " << line;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The table covers the grid it promises: 52^3 + 16 * 15^2 colours, 256 * 18 * 18 HLS values,
    // 15 adjustments over 18^3 colours.
    EXPECT_EQ(rgbLines, 52 * 52 * 52 + 16 * 15 * 15);
    EXPECT_EQ(hlsLines, 256 * 18 * 18);
    EXPECT_EQ(adjustLines, 15 * 18 * 18 * 18);
}

} // namespace
} // namespace hvx

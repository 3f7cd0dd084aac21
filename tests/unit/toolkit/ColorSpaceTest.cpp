// Properties of the colour model over the whole colour space (all 16,777,216 colours), not a
// handful of samples.
#include "core/toolkit/ColorModel.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

constexpr Colorref kColours = 1u << 24;

// Counts the colours for which `check` fails and reports the first few.
template <typename Check> int CountFailures(const char* what, Check check) {
    int failures = 0;
    for (Colorref c = 0; c < kColours; ++c) {
        if (!check(c) && ++failures <= 5)
            ADD_FAILURE() << what << " fails for RGB(" << int(RedOf(c)) << ", " << int(GreenOf(c))
                          << ", " << int(BlueOf(c)) << ")";
    }
    return failures;
}

TEST(ColorSpace, FullLightnessIsWhiteAndNoLightnessIsBlackForEveryColour) {
    constexpr Colorref kWhite = MakeRgb(255, 255, 255);
    // Whatever the saturation becomes: white and black.
    for (const int ds : {0, 100, -100}) {
        SCOPED_TRACE(ds);
        EXPECT_EQ(
            CountFailures("+100", [ds](Colorref c) { return HlsAdjust(c, 100, ds) == kWhite; }), 0);
        EXPECT_EQ(CountFailures("-100", [ds](Colorref c) { return HlsAdjust(c, -100, ds) == 0u; }),
                  0);
    }
    // Came back one step short of white before expressions were evaluated in double
    // precision.
    EXPECT_EQ(HlsAdjust(MakeRgb(15, 1, 1), 100, 0), kWhite);
}

TEST(ColorSpace, GreysStayGreyAndKeepTheirLightnessThroughTheModel) {
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        const PackedHls hls = RgbToHls(MakeRgb(b, b, b));
        EXPECT_EQ(SaturationOf(hls), 0);
        EXPECT_EQ(HlsToRgb(hls), MakeRgb(LightnessOf(hls), LightnessOf(hls), LightnessOf(hls)));
        EXPECT_LE(std::abs(int(LightnessOf(hls)) - v), 1) << v;
    }
}

} // namespace
} // namespace hvx

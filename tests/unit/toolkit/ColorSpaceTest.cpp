// Properties of the colour model over the whole colour space (all 16,777,216 colours), not a
// handful of samples.
#include "core/toolkit/ColorModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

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
    // Came back one step short of white when lightness 255 went through the general formula.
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

// 64-bit FNV-1a over the four bytes of each result, low byte first (as the reference does).
std::uint64_t DigestStep(std::uint64_t d, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        d ^= (v >> (8 * i)) & 0xFFu;
        d *= 0x100000001b3ULL;
    }
    return d;
}
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ULL;

// Digests of every result of the single-precision conversion as it was before lightness
// +100 was made white: RgbToHls over all 2^24 colours, HlsToRgb over all 2^24 values except
// lightness 255 (the one place where results changed, to white). Inputs in increasing order.
constexpr std::uint64_t kEarlierRgbToHlsDigest = 0xbe39b91bc8c35ca3ULL;
constexpr std::uint64_t kEarlierHlsToRgbDigestWithoutFullLightness = 0xdff764c001515871ULL;

TEST(ColorSpace, EveryConversionGivesTheEarlierResultExceptFullLightnessWhichIsWhite) {
    std::uint64_t toHls = kDigestStart;
    std::uint64_t toRgb = kDigestStart;
    int fullLightnessNotWhite = 0;
    for (Colorref v = 0; v < kColours; ++v) {
        toHls = DigestStep(toHls, RgbToHls(v));
        if (LightnessOf(v) != 255)
            toRgb = DigestStep(toRgb, HlsToRgb(v));
        else if (HlsToRgb(v) != MakeRgb(255, 255, 255))
            ++fullLightnessNotWhite;
    }
    EXPECT_EQ(toHls, kEarlierRgbToHlsDigest) << std::hex << toHls;
    EXPECT_EQ(toRgb, kEarlierHlsToRgbDigestWithoutFullLightness) << std::hex << toRgb;
    EXPECT_EQ(fullLightnessNotWhite, 0);
}

// Colours whose hue moved by one when expressions were computed in double precision.
TEST(ColorSpace, HuesThatEveryReadingAgreesOn) {
    struct Case {
        Colorref rgb;
        int hue;
    };
    for (const Case& c : {Case{MakeRgb(255, 132, 0), 21}, Case{MakeRgb(70, 119, 0), 60}})
        EXPECT_EQ(HueOf(RgbToHls(c.rgb)), c.hue) << std::hex << c.rgb;
}

// The whole colour space against the independent reference, slice by slice, so a difference
// names the red (or hue) byte it sits in.
TEST(ColorSpace, EveryConversionMatchesTheIndependentReference) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(HVX_HLS_REFERENCE " sweep", "r"), pclose);
    ASSERT_TRUE(pipe) << "cannot run " << HVX_HLS_REFERENCE;
    std::map<char, std::map<unsigned, unsigned long long>> reference;
    char line[128];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        char kind = 0;
        unsigned low = 0;
        unsigned long long digest = 0;
        ASSERT_EQ(std::sscanf(line, "S%c %x %llx", &kind, &low, &digest), 3) << line;
        reference[kind][low] = digest;
    }
    ASSERT_EQ(reference['R'].size(), 256u);
    ASSERT_EQ(reference['H'].size(), 256u);
    int slicesOff = 0;
    for (std::uint32_t low = 0; low < 256; ++low) {
        std::uint64_t toHls = kDigestStart;
        std::uint64_t toRgb = kDigestStart;
        for (std::uint32_t high = 0; high < 65536; ++high) {
            toHls = DigestStep(toHls, RgbToHls(low | (high << 8)));
            toRgb = DigestStep(toRgb, HlsToRgb(low | (high << 8)));
        }
        if (toHls != reference['R'][low] && ++slicesOff <= 5)
            ADD_FAILURE() << "RgbToHls differs from the reference for red " << low;
        if (toRgb != reference['H'][low] && ++slicesOff <= 5)
            ADD_FAILURE() << "HlsToRgb differs from the reference for hue " << low;
    }
    EXPECT_EQ(slicesOff, 0);
}

} // namespace
} // namespace hvx

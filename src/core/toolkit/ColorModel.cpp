#include "core/toolkit/ColorModel.h"

#include <algorithm>

namespace hvx {

namespace {

// The arithmetic of the original build: every value kept in a variable is single precision,
// but each expression is evaluated in double precision and rounded only where it is stored
// (x87 code at 53-bit precision). So the variables below are float, the expressions are
// computed on doubles, and a byte is cut directly from the wide value of its expression.
// Computing in single precision throughout rounds some intermediate sums down: lightness
// +100 then came back one step short of white for about one colour in five.

// The single-precision constants the colours were tuned with (not 1.0f / x, which can
// differ in the last bit).
constexpr float kInv510 = 0.0019607844f;
constexpr float kInv360 = 0.0027777778f;
constexpr float kInv255 = 0.003921569f;
constexpr float kInv60 = 0.016666668f;

// Cut towards zero; the low byte is the component.
std::uint8_t CutToByte(double v) {
    return static_cast<std::uint8_t>(static_cast<int>(v) & 0xFF);
}

std::uint8_t Part(float m1, float m2, float x) {
    if (x > 360.0f)
        x = static_cast<float>(double(x) - 360.0);
    else if (x < 0.0f)
        x = static_cast<float>(double(x) + 360.0);
    const double lo = m1;
    const double hi = m2;
    if (x < 60.0f)
        return CutToByte((lo + (hi - lo) * x * kInv60) * 255.0);
    if (x < 180.0f)
        return CutToByte(hi * 255.0);
    if (x < 240.0f)
        return CutToByte((lo + (hi - lo) * (240.0 - x) * kInv60) * 255.0);
    return CutToByte(lo * 255.0);
}

int AdjustByte(int value, int percent) {
    percent = std::clamp(percent, -100, 100);
    if (percent > 0)
        return value + (255 - value) * percent / 100;
    if (percent < 0)
        return value * (percent + 100) / 100;
    return value;
}

} // namespace

PackedHls RgbToHls(Colorref colour) {
    const int r = RedOf(colour);
    const int g = GreenOf(colour);
    const int b = BlueOf(colour);
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    const float sum = static_cast<float>(mx + mn);
    const float diff = static_cast<float>(mx - mn);
    const float l = static_cast<float>(double(sum) * kInv510);
    float h = 0.0f;
    float s = 0.0f;
    if (mx != mn) {
        if (l <= 0.5f)
            s = static_cast<float>(double(diff) / sum);
        else
            s = static_cast<float>(double(diff) / (510.0 - sum));
        const double inv = 1.0 / diff; // part of each expression below, never stored
        const float rp = static_cast<float>((mx - r) * inv);
        const float gp = static_cast<float>((mx - g) * inv);
        const float bp = static_cast<float>((mx - b) * inv);
        // Later formulas win when several components share the maximum.
        if (r == mx)
            h = static_cast<float>(60.0 * ((6.0 + bp) - gp));
        if (g == mx)
            h = static_cast<float>(60.0 * ((2.0 + rp) - bp));
        if (b == mx)
            h = static_cast<float>(60.0 * ((4.0 + gp) - rp));
        if (h > 360.0f)
            h = static_cast<float>(double(h) - 360.0);
    }
    return MakeHls(CutToByte(double(h) * 255.0 * kInv360), CutToByte(double(l) * 255.0),
                   CutToByte(double(s) * 255.0));
}

Colorref HlsToRgb(PackedHls hls) {
    const std::uint8_t lByte = LightnessOf(hls);
    const float hue = static_cast<float>(double(HueOf(hls) * 360) * kInv255);
    const float l = static_cast<float>(double(lByte) * kInv255);
    const float s = static_cast<float>(double(SaturationOf(hls)) * kInv255);
    if (s == 0.0f)
        return MakeRgb(lByte, lByte, lByte);
    float m2;
    if (l <= 0.5f)
        m2 = static_cast<float>(double(l) * (1.0 + s));
    else
        m2 = static_cast<float>((double(l) + s) - double(l) * s);
    const float m1 = static_cast<float>(2.0 * l - m2);
    return MakeRgb(Part(m1, m2, static_cast<float>(double(hue) + 120.0)), Part(m1, m2, hue),
                   Part(m1, m2, static_cast<float>(double(hue) - 120.0)));
}

Colorref HlsAdjust(Colorref colour, int lightnessPercent, int saturationPercent) {
    const PackedHls hls = RgbToHls(colour);
    const int l = AdjustByte(LightnessOf(hls), lightnessPercent);
    const int s = AdjustByte(SaturationOf(hls), saturationPercent);
    return HlsToRgb(
        MakeHls(HueOf(hls), static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(s)));
}

} // namespace hvx

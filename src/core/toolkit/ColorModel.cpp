#include "core/toolkit/ColorModel.h"

#include <algorithm>

namespace hvx {

namespace {

// Every step is single precision, with the constants, operation order and truncations the
// highlight colours were designed with, so every derived colour is reproducible to the bit.

// The single-precision constants the colours were tuned with (not 1.0f / x, which can
// differ in the last bit).
constexpr float kInv510 = 0.0019607844f;
constexpr float kInv360 = 0.0027777778f;
constexpr float kInv255 = 0.003921569f;
constexpr float kInv60 = 0.016666668f;

std::uint8_t CutToByte(float v) {
    // Cut towards zero; the low byte is the component.
    return static_cast<std::uint8_t>(static_cast<int>(v) & 0xFF);
}

float Part(float m1, float m2, float x) {
    if (x > 360.0f)
        x = x - 360.0f;
    else if (x < 0.0f)
        x = x + 360.0f;
    float v;
    if (x < 60.0f) {
        float t = (m2 - m1) * x;
        t = t * kInv60;
        v = (m1 + t) * 255.0f;
    } else if (x < 180.0f) {
        v = m2 * 255.0f;
    } else if (x < 240.0f) {
        float t = (m2 - m1) * (240.0f - x);
        t = t * kInv60;
        v = (m1 + t) * 255.0f;
    } else {
        v = m1 * 255.0f;
    }
    return v;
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
    const float l = sum * kInv510;
    float h = 0.0f;
    float s = 0.0f;
    if (mx != mn) {
        if (l <= 0.5f)
            s = diff / sum;
        else
            s = diff / (510.0f - sum);
        const float inv = 1.0f / diff;
        const float rp = static_cast<float>(mx - r) * inv;
        const float gp = static_cast<float>(mx - g) * inv;
        const float bp = static_cast<float>(mx - b) * inv;
        // Later formulas win when several components share the maximum.
        if (r == mx)
            h = 60.0f * ((6.0f + bp) - gp);
        if (g == mx)
            h = 60.0f * ((2.0f + rp) - bp);
        if (b == mx)
            h = 60.0f * ((4.0f + gp) - rp);
        if (h > 360.0f)
            h = h - 360.0f;
    }
    const float hue = (h * 255.0f) * kInv360;
    return MakeHls(CutToByte(hue), CutToByte(l * 255.0f), CutToByte(s * 255.0f));
}

Colorref HlsToRgb(PackedHls hls) {
    const std::uint8_t lByte = LightnessOf(hls);
    const float hue = static_cast<float>(HueOf(hls) * 360) * kInv255;
    const float l = static_cast<float>(lByte) * kInv255;
    const float s = static_cast<float>(SaturationOf(hls)) * kInv255;
    if (s == 0.0f)
        return MakeRgb(lByte, lByte, lByte);
    // Full lightness is white whatever the hue and saturation. In single precision
    // (l + s) - l * s can land just under 1 there and cut a component to 254; lightness 0
    // always comes out black.
    if (lByte == 255)
        return MakeRgb(255, 255, 255);
    float m2;
    if (l <= 0.5f)
        m2 = l * (1.0f + s);
    else
        m2 = (l + s) - l * s;
    const float m1 = 2.0f * l - m2;
    return MakeRgb(CutToByte(Part(m1, m2, hue + 120.0f)), CutToByte(Part(m1, m2, hue)),
                   CutToByte(Part(m1, m2, hue - 120.0f)));
}

Colorref HlsAdjust(Colorref colour, int lightnessPercent, int saturationPercent) {
    const PackedHls hls = RgbToHls(colour);
    const int l = AdjustByte(LightnessOf(hls), lightnessPercent);
    const int s = AdjustByte(SaturationOf(hls), saturationPercent);
    return HlsToRgb(
        MakeHls(HueOf(hls), static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(s)));
}

} // namespace hvx

#pragma once

#include <cstdint>

namespace hvx {

// A colour laid out as red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
using Colorref = std::uint32_t;

// Hue (0-255 for 0-360 degrees) in bits 0-7, lightness in 8-15, saturation in 16-23.
using PackedHls = std::uint32_t;

constexpr Colorref MakeRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Colorref>(r) | (static_cast<Colorref>(g) << 8) |
           (static_cast<Colorref>(b) << 16);
}
constexpr std::uint8_t RedOf(Colorref c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(Colorref c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(Colorref c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

constexpr PackedHls MakeHls(std::uint8_t hue, std::uint8_t lightness, std::uint8_t saturation) {
    return static_cast<PackedHls>(hue) | (static_cast<PackedHls>(lightness) << 8) |
           (static_cast<PackedHls>(saturation) << 16);
}
constexpr std::uint8_t HueOf(PackedHls v) {
    return static_cast<std::uint8_t>(v & 0xFF);
}
constexpr std::uint8_t LightnessOf(PackedHls v) {
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
constexpr std::uint8_t SaturationOf(PackedHls v) {
    return static_cast<std::uint8_t>((v >> 16) & 0xFF);
}

// Colour arithmetic in single precision with the exact constants, operation order and
// truncations the highlight colours were designed with, so every derived colour is
// reproducible to the bit; full lightness is white for every hue and saturation.
// Bits 24-31 of the input are ignored.
PackedHls RgbToHls(Colorref colour);
Colorref HlsToRgb(PackedHls hls);

// Moves lightness and saturation by a percentage towards 255 (positive) or 0 (negative).
// Percentages outside -100..+100 are clamped so the bytes can never overflow.
Colorref HlsAdjust(Colorref colour, int lightnessPercent, int saturationPercent);

} // namespace hvx

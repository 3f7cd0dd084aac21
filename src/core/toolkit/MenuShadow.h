#pragma once

#include <functional>

namespace hvx {

// Darkening factors (percent of the background kept) of the 4-pixel shadow band that
// menus cast to the right and below. Darkest (78) next to the menu, lightest (93) at the
// outer edge, tapering at both ends.

// Right band: column c (0 = outermost, at x = W - 1 - c), row y counted from the top.
int RightBandFactor(int c, int y);
// Bottom band: i = x - 4 along the bottom, j = H - 1 - y (0 = outermost row).
int BottomBandFactor(int i, int j);

// Calls fn(x, y, factor) for every pixel of the shadow band of a window W x H (the band
// included), right band first. Pixels outside the window are left out.
void ForEachShadowPixel(int width, int height, const std::function<void(int, int, int)>& fn);

// A colour channel darkened by a factor: channel * factor / 100.
constexpr int DarkenChannel(int channel, int factor) {
    return channel * factor / 100;
}

} // namespace hvx

/*
 * Gives the darkening factor of each pixel of a menu's shadow band and walks every band pixel of a
 * window, right band then bottom band, calling back with position and factor.
 */
#include "core/toolkit/MenuShadow.h"

#include <algorithm>

namespace hvx {

// Example: column 3 at y = 6 (r = 2) gives 83; from r = 3 it gives 93 - 15 = 78; rows down to y =
// 4 stay 93.
int RightBandFactor(int c, int y) {
    const int r = y - 4;
    if (r <= 0)
        return 93;
    if (r == 1)
        return c >= 2 ? 88 : 93;
    if (r == 2)
        return c >= 2 ? 83 : 93 - 5 * c;
    return 93 - 5 * c;
}

int BottomBandFactor(int i, int j) {
    if (i == 0)
        return 93;
    if (i == 1)
        return j >= 2 ? 88 : 93;
    if (i == 2)
        return 93 - 5 * std::min(j, 2);
    return 93 - 5 * j;
}

void ForEachShadowPixel(int w, int h, const std::function<void(int, int, int)>& fn) {
    static constexpr int kFirstRow[4] = {6, 5, 4, 4};
    static constexpr int kLastRowFromBottom[4] = {3, 3, 4, 5};
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h; };
    for (int c = 0; c < 4; ++c) {
        const int x = w - 1 - c;
        for (int y = kFirstRow[c]; y <= h - kLastRowFromBottom[c]; ++y)
            if (inside(x, y))
                fn(x, y, RightBandFactor(c, y));
    }
    for (int i = 0; i <= w - 2; ++i) {
        const int x = i + 4;
        // j0 and j1 taper both ends; with w = 100, i = 0 covers rows j = 2-3 and i = 94 only j =
        // 1.
        const int j0 = i < 2 ? 2 - i : (i > w - 7 ? i - w + 7 : 0);
        const int j1 = i > w - 8 ? w - i - 4 : 4;
        for (int j = j0; j < j1; ++j) {
            const int y = h - 1 - j;
            if (inside(x, y))
                fn(x, y, BottomBandFactor(i, j));
        }
    }
}

} // namespace hvx

#pragma once

#include "core/toolkit/ColorModel.h"

#include <QPainter>
#include <QRect>

#include <optional>

namespace hvx {

// A rectangle as left, top and exclusive right, bottom edges, the way the flat look is
// measured. Converts to and from QRect (whose right/bottom are inclusive).
struct EdgeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static EdgeRect From(const QRect& r) {
        return EdgeRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    EdgeRect Deflated(int d) const { return EdgeRect{left + d, top + d, right - d, bottom - d}; }
};

// Paints a rectangle with a one-pixel frame on its outermost pixels and the fill inside,
// pixel-exact and without anti-aliasing. Either part may be left out.
void PaintFramedRect(QPainter& p, const EdgeRect& r, std::optional<Colorref> frame,
                     std::optional<Colorref> fill);

// Draws a dotted focus rectangle by inverting every other pixel of the frame.
void PaintFocusRect(QPainter& p, const EdgeRect& r);

} // namespace hvx

/*
 * Provides pixel-exact painting helpers on EdgeRect, whose right and bottom edges are exclusive.
 * Everything is drawn with fillRect on rectangles 1 pixel wide, so no pen width or anti-aliasing
 * affects the result.
 */
#include "ui/toolkit/RectPainting.h"

#include "ui/toolkit/SystemColors.h"

namespace hvx {

void PaintFramedRect(QPainter& p, const EdgeRect& r, std::optional<Colorref> frame,
                     std::optional<Colorref> fill) {
    if (r.IsEmpty())
        return;
    if (fill) {
        // With a frame, the fill shrinks by 1 so the frame pixels are not painted over. A 10x10
        // rectangle gets an 8x8 fill, and a 2x2 one gets no fill.
        const EdgeRect inner = frame ? r.Deflated(1) : r;
        if (!inner.IsEmpty())
            p.fillRect(inner.ToQRect(), ToQColor(*fill));
    }
    if (frame) {
        const QColor c = ToQColor(*frame);
        p.fillRect(QRect(r.left, r.top, r.Width(), 1), c);
        p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
        p.fillRect(QRect(r.left, r.top, 1, r.Height()), c);
        p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
    }
}

// XOR with white inverts the pixels, so drawing the same rectangle twice restores them. The
// painter's previous mode is put back at the end.
void PaintFocusRect(QPainter& p, const EdgeRect& r) {
    if (r.IsEmpty())
        return;
    const QPainter::CompositionMode oldMode = p.compositionMode();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor white(255, 255, 255);
    // Every other pixel of the frame: those whose offset from the top-left is even.
    auto dot = [&](int x, int y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0)
            p.fillRect(QRect(x, y, 1, 1), white);
    };
    // The bottom row is skipped when the height is 1, since inverting the same pixels twice would
    // cancel out.
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.Height() > 1)
            dot(x, r.bottom - 1);
    }
    // The side columns leave out the top and bottom rows, which the loop above already inverted.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.Width() > 1)
            dot(r.right - 1, y);
    }
    p.setCompositionMode(oldMode);
}

} // namespace hvx

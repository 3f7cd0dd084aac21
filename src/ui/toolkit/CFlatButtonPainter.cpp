/*
 * Draws the drop button: the look comes from colours, flags and size, the rectangle is framed and
 * filled, then the arrow is drawn.
 */
#include "ui/toolkit/CFlatButtonPainter.h"

#include "ui/toolkit/SystemColors.h"

namespace hvx {

void CFlatButtonPainter::Draw(QPainter& p, std::uint16_t flags) const {
    if (flags == 0)
        flags = m_flags;
    const FlatButtonLook look =
        ComputeFlatButtonLook(m_colours, flags, m_rect.Width(), m_rect.Height());
    PaintFramedRect(p, m_rect, look.frame, look.fill);
    const QColor arrow = ToQColor(look.arrow);
    // Each arrow line spans x0 to x1 inclusive, hence the +1; each is one pixel high.
    for (const HLine& l : DropArrowLines(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom))
        p.fillRect(QRect(l.x0, l.y, l.x1 - l.x0 + 1, 1), arrow);
}

} // namespace hvx

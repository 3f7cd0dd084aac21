/*
 * Lets a caller paint into an image buffer and then copies the covered rectangle to the target
 * painter in one drawImage when the surface is destroyed. The buffer is sized in device pixels
 * from the origin up to the rectangle's far corner, so callers keep the target's coordinates. It
 * grows but never shrinks, and is not cleared between uses.
 */
#include "ui/toolkit/COffscreenSurface.h"

#include <QPaintDevice>

namespace hvx {

COffscreenSurface::COffscreenSurface(QPainter& target, QRect rect, QImage& buffer)
    : m_target(target), m_rect(rect), m_buffer(buffer) {
    if (m_rect.isEmpty()) {
        // An empty rectangle becomes the target's clip bounds, or failing that the whole device.
        if (target.hasClipping())
            m_rect = target.clipBoundingRect().toAlignedRect();
        else if (target.device() != nullptr)
            m_rect = QRect(0, 0, target.device()->width(), target.device()->height());
    }
    const qreal dpr = target.device() != nullptr ? target.device()->devicePixelRatioF() : 1.0;
    // The buffer starts at the origin so the caller keeps the target's coordinates.
    const int needW = qMax(1, qCeil((m_rect.left() + m_rect.width()) * dpr));
    const int needH = qMax(1, qCeil((m_rect.top() + m_rect.height()) * dpr));
    if (m_buffer.isNull() || m_buffer.width() < needW || m_buffer.height() < needH ||
        m_buffer.devicePixelRatio() != dpr) {
        // Keeps the larger of the old and needed sizes, so the buffer never shrinks; a change of
        // pixel ratio also forces a new image.
        m_buffer = QImage(qMax(needW, m_buffer.width()), qMax(needH, m_buffer.height()),
                          QImage::Format_ARGB32_Premultiplied);
        m_buffer.setDevicePixelRatio(dpr);
    }
    m_painter.begin(&m_buffer);
    // Clipping keeps drawing outside the rectangle out of the buffer.
    m_painter.setClipRect(m_rect);
    m_painter.setFont(target.font());
}

COffscreenSurface::~COffscreenSurface() {
    m_painter.end();
    // An empty rectangle copies nothing.
    if (m_rect.isEmpty())
        return;
    const qreal dpr = m_buffer.devicePixelRatio();
    // Source rectangle in device pixels, because the buffer is scaled by its ratio.
    const QRect source(qRound(m_rect.left() * dpr), qRound(m_rect.top() * dpr),
                       qRound(m_rect.width() * dpr), qRound(m_rect.height() * dpr));
    const QPainter::CompositionMode old = m_target.compositionMode();
    // Source mode makes the buffer's pixels, alpha included, replace the target's instead of
    // blending with them.
    m_target.setCompositionMode(QPainter::CompositionMode_Source);
    m_target.drawImage(m_rect, m_buffer, source);
    m_target.setCompositionMode(old);
}

} // namespace hvx

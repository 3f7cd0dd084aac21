#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

namespace hvx {

// An off-screen drawing surface over a rectangle of a target painter. The caller draws
// with the target's own coordinates; when the surface goes, the covered rectangle reaches
// the target in one copy. The pixel buffer belongs to the caller and is reused from one
// paint to the next, so painting allocates only when the buffer must grow.
class COffscreenSurface {
public:
    // An empty rectangle covers the target's clip region (or the whole device).
    COffscreenSurface(QPainter& target, QRect rect, QImage& buffer);
    ~COffscreenSurface();
    COffscreenSurface(const COffscreenSurface&) = delete;
    COffscreenSurface& operator=(const COffscreenSurface&) = delete;

    QPainter& Painter() { return m_painter; }
    QRect Rect() const { return m_rect; }

private:
    QPainter& m_target;
    QRect m_rect;
    QImage& m_buffer;
    QPainter m_painter;
};

} // namespace hvx

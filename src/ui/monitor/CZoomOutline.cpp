/*
 * Animates a frameless, input-transparent outline from one rectangle to another, then hides and
 * deletes itself. Run makes it under the owner, shows it and starts the animation. Each animation
 * step moves the window through Place, which masks it down to a border frame, and paintEvent fills
 * that frame with the highlight colour.
 */
#include "ui/monitor/CZoomOutline.h"

#include "ui/toolkit/SystemColors.h"

#include <QPainter>

namespace hvx {

namespace {

// Thickness in pixels of the frame left visible on each side.
constexpr int kBorder = 2;

} // namespace

CZoomOutline* CZoomOutline::Run(const QRect& from, const QRect& to, QWidget* owner) {
    // Owned by `owner` as one of its windows; deletes itself when the run ends.
    auto* outline = new CZoomOutline(from, to, owner);
    outline->show();
    outline->m_animation.start();
    return outline;
}

CZoomOutline::CZoomOutline(const QRect& from, const QRect& to, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                         Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_animation.setStartValue(from);
    m_animation.setEndValue(to);
    m_animation.setDuration(kDurationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { Place(v.toRect()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        // Deferred, because this runs inside the animation's own finished signal.
        deleteLater();
    });
    // Sets the start geometry and mask before Run shows the window.
    Place(from);
}

void CZoomOutline::Place(const QRect& r) {
    setGeometry(r);
    // Only the frame is drawn: the desktop shows through the middle.
    const QRect inside =
        QRect(QPoint(0, 0), r.size()).adjusted(kBorder, kBorder, -kBorder, -kBorder);
    QRegion frame(QRect(QPoint(0, 0), r.size()));
    // A rectangle narrower than twice the border, say 3×3, has no valid inside, so it is drawn
    // solid.
    if (inside.isValid())
        frame -= QRegion(inside);
    setMask(frame);
}

void CZoomOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(CurrentSysColors().highlight));
}

} // namespace hvx

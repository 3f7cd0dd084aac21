#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace hvx {

// The outline of a window that shrinks into the corner where the window went (the tray),
// so the user sees where to find it again. It runs once and then removes itself.
class CZoomOutline : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 200;

    // Starts the outline from `from` to `to`, owned by `owner` (which may be hidden).
    static CZoomOutline* Run(const QRect& from, const QRect& to, QWidget* owner);

    QRect From() const { return m_animation.startValue().toRect(); }
    QRect To() const { return m_animation.endValue().toRect(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CZoomOutline(const QRect& from, const QRect& to, QWidget* owner);
    void Place(const QRect& r);

    QVariantAnimation m_animation;
};

} // namespace hvx

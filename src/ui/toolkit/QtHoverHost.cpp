/*
 * Connects a CHoverTracker to Qt. Feed turns widget events into tracker calls, and the host
 * methods turn the tracker's requests into widget updates. A Window here is just the widget
 * pointer cast.
 */
#include "ui/toolkit/QtHoverHost.h"

namespace hvx {

bool QtHoverHost::Feed(CHoverTracker& tracker, QEvent::Type type, const QWidget* widget,
                       const std::function<void()>& leave) {
    switch (type) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        tracker.OnMouseMove(Of(widget));
        return true;
    case QEvent::Leave:
        if (leave)
            leave();
        else
            tracker.OnMouseLeave(Of(widget));
        return true;
    default:
        return false;
    }
}

// A null handle is ignored and is not counted.
void QtHoverHost::Repaint(Window owner) {
    if (QWidget* w = WidgetOf(owner)) {
        ++m_repaints;
        w->update();
    }
}

// updateGeometry makes layouts ask the widget for its size hint again.
void QtHoverHost::RecomputeFrame(Window owner) {
    if (QWidget* w = WidgetOf(owner))
        w->updateGeometry();
}

} // namespace hvx

#pragma once

#include "core/toolkit/CHoverTracker.h"

#include <QEvent>
#include <QWidget>

#include <functional>

namespace hvx {

// The hover tracker's window requests on Qt widgets. Qt reports every leave by itself,
// so leave requests need no work; repaints are counted so tests can see them.
class QtHoverHost : public HoverTrackerHost {
public:
    static Window Of(const QWidget* w) { return static_cast<Window>(w); }
    static QWidget* WidgetOf(Window w) {
        return const_cast<QWidget*>(static_cast<const QWidget*>(w));
    }

    // Feeds `tracker` the hover events of `widget`: Enter and MouseMove as the mouse over
    // it, Leave as the mouse gone (through `leave` instead, when given, for a widget that
    // looks where the mouse went). Returns false for any other event.
    static bool Feed(CHoverTracker& tracker, QEvent::Type type, const QWidget* widget,
                     const std::function<void()>& leave = nullptr);

    void Repaint(Window owner) override;
    void RecomputeFrame(Window owner) override;
    void RequestLeave(Window) override {}
    void CancelLeave(Window) override {}

    int RepaintCount() const { return m_repaints; }

private:
    int m_repaints = 0;
};

} // namespace hvx

#include "ui/toolkit/QtHoverHost.h"

namespace hvx {

void QtHoverHost::Repaint(Window owner) {
    if (QWidget* w = WidgetOf(owner)) {
        ++m_repaints;
        w->update();
    }
}

void QtHoverHost::RecomputeFrame(Window owner) {
    if (QWidget* w = WidgetOf(owner))
        w->updateGeometry();
}

} // namespace hvx

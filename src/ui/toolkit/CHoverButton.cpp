/*
 * A push button that paints its own flat look, redrawing when the mouse enters or leaves. A hover
 * tracker fed with every event decides when to repaint, and paintEvent gets its colours from
 * ComputeButtonLook for the current state. Each paint goes through an off-screen surface whose
 * buffer the button keeps between paints.
 */
#include "ui/toolkit/CHoverButton.h"

#include "ui/toolkit/COffscreenSurface.h"
#include "ui/toolkit/CStockObjectHolder.h"
#include "ui/toolkit/RectPainting.h"
#include "ui/toolkit/SystemColors.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace hvx {

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent) {
    Init();
}

CHoverButton::CHoverButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    Init();
}

void CHoverButton::Init() {
    // Repaint mode means each hover change asks for a redraw.
    m_tracker.Init(QtHoverHost::Of(this), CHoverTracker::kRepaint);
    // Without mouse tracking, move events would reach the button only while a mouse button is
    // held.
    setMouseTracking(true);
    // The paint below fills the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ButtonState CHoverButton::CurrentState() const {
    ButtonState st;
    st.hovered = m_tracker.IsHovered();
    st.pressed = isDown();
    st.focused = hasFocus();
    st.isDefault = isDefault();
    st.disabled = !isEnabled();
    return st;
}

ButtonLook CHoverButton::CurrentLook() const {
    return ComputeButtonLook(CurrentSysColors(), CurrentState());
}

bool CHoverButton::event(QEvent* e) {
    // Every event reaches the tracker before the base class handles it.
    QtHoverHost::Feed(m_tracker, e->type(), this);
    return QPushButton::event(e);
}

void CHoverButton::paintEvent(QPaintEvent* e) {
    const ButtonLook look = CurrentLook();
    QPainter target(this);
    // Only the damaged rectangle is copied to the screen, when the surface is destroyed at the end
    // of this method.
    COffscreenSurface surface(target, e->rect(), m_buffer);
    QPainter& p = surface.Painter();
    // Declared after the surface, so it is destroyed first and restores the font and pen before
    // the surface ends its painter.
    CStockObjectHolder font(p, this->font(), look.text);

    const EdgeRect r = EdgeRect::From(rect());
    PaintFramedRect(p, r, look.frame, look.fill);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    if (look.focusRect)
        PaintFocusRect(p, r.Deflated(2));
}

} // namespace hvx

#pragma once

#include "core/toolkit/ButtonLook.h"
#include "core/toolkit/CHoverTracker.h"
#include "ui/toolkit/QtHoverHost.h"

#include <QImage>
#include <QPushButton>

namespace hvx {

// A flat push button that paints itself: a one-pixel frame over a flat fill, highlight
// colours while the mouse is over it or it is pressed, a dark frame when it is the
// default or focused button. Used like any QPushButton (clicked(), setDefault(), ...).
class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHoverButton(QWidget* parent = nullptr);
    explicit CHoverButton(const QString& text, QWidget* parent = nullptr);

    bool IsHovered() const { return m_tracker.IsHovered(); }
    // The state the button is drawn in now, and the look that state gives.
    ButtonState CurrentState() const;
    ButtonLook CurrentLook() const;
    // How often a hover change asked for a repaint.
    int HoverRepaints() const { return m_host.RepaintCount(); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Init();

    QtHoverHost m_host;
    CHoverTracker m_tracker{m_host};
    QImage m_buffer; // off-screen surface, reused from paint to paint
};

} // namespace hvx

/*
 * Implements the flat combo box. A hover tracker, fed by the box's own events and by an event
 * filter on its line edit, plus a dropped flag set around the popup, decide the frame colours and
 * button flags. paintEvent draws into an offscreen surface backed by a kept image: field
 * background, current text for a box without an edit part, the drop button strip and the frames.
 * The line edit is re-attached on child changes, polish, resize and show, and placed inside the
 * inner frame clear of the button strip.
 */
#include "ui/toolkit/CFlatComboBox.h"

#include "ui/toolkit/CFlatButtonPainter.h"
#include "ui/toolkit/CFlatComboStyle.h"
#include "ui/toolkit/COffscreenSurface.h"
#include "ui/toolkit/RectPainting.h"
#include "ui/toolkit/SystemColors.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace hvx {

CFlatComboBox::CFlatComboBox(QWidget* parent) : QComboBox(parent) {
    m_tracker.Init(QtHoverHost::Of(this), CHoverTracker::kRepaint);
    // One shared style instance serves every box.
    setStyle(CFlatComboStyle::Instance());
    setMaxVisibleItems(kVisibleItems);
    setMouseTracking(true);
    // Qt skips erasing the background before paintEvent, which paints the field, strip and frames
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CFlatComboBox::ThumbWidth() const {
    // At least 16 pixels, even when the style reports a thinner scroll bar.
    return qMax(16, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

ComboFrameLook CFlatComboBox::CurrentFrameLook() const {
    return ComputeComboFrameLook(CurrentSysColors(), isEnabled(), m_tracker.IsHovered(), m_dropped);
}

std::uint16_t CFlatComboBox::CurrentButtonFlags() const {
    return ComboDropButtonFlags(isEnabled(), m_tracker.IsHovered(), m_dropped);
}

void CFlatComboBox::showPopup() {
    // Set before the base class opens the list, so the repaint already shows the open look.
    m_dropped = true;
    update();
    QComboBox::showPopup();
    // The popup may refuse to open (no items, no screen).
    if (view() == nullptr || !view()->isVisible()) {
        m_dropped = false;
        update();
    }
}

void CFlatComboBox::hidePopup() {
    // Cleared only after the base call has closed the list.
    QComboBox::hidePopup();
    m_dropped = false;
    update();
}

void CFlatComboBox::AttachEdit() {
    QLineEdit* edit = lineEdit();
    // Nothing to do while the same edit, or still none, is attached; the events that call this
    // come often.
    if (edit == m_attachedEdit)
        return;
    if (m_attachedEdit != nullptr)
        m_attachedEdit->removeEventFilter(this);
    m_attachedEdit = edit;
    if (edit != nullptr) {
        // The edit draws no frame of its own; the box's painted frames show around it.
        edit->setFrame(false);
        edit->setMouseTracking(true);
        edit->installEventFilter(this);
        PlaceEdit();
    }
}

void CFlatComboBox::PlaceEdit() {
    // For a 120 by 22 box with a 16-pixel strip the edit goes to 2,2 with size 100 by 18.
    if (QLineEdit* edit = lineEdit())
        // Inside the inner frame, clear of the drop button strip.
        edit->setGeometry(2, 2, qMax(0, width() - ThumbWidth() - 4), qMax(0, height() - 4));
}

void CFlatComboBox::AfterPositionChange() {
    // A field that does not hold the focus shows no selection.
    if (QLineEdit* edit = lineEdit(); edit != nullptr && !edit->hasFocus())
        edit->deselect();
}

void CFlatComboBox::HandleLeave(QWidget* from) {
    const QPoint global = QCursor::pos();
    QLineEdit* edit = lineEdit();
    // The edit is checked first because it lies over the field; the part the cursor entered gets
    // the hover move before the leave below is reported.
    if (edit != nullptr && from != edit && edit->isVisible() &&
        edit->rect().contains(edit->mapFromGlobal(global)))
        m_tracker.OnMouseMove(QtHoverHost::Of(edit));
    else if (from != this && rect().contains(mapFromGlobal(global)))
        m_tracker.OnMouseMove(QtHoverHost::Of(this));
    // The leave of `from` is reported last, after the entered part has taken the hover.
    m_tracker.OnMouseLeave(QtHoverHost::Of(from));
}

bool CFlatComboBox::event(QEvent* e) {
    // When Feed returns true, the event goes straight to the base class and skips the edit
    // re-attach below.
    if (QtHoverHost::Feed(m_tracker, e->type(), this, [this] { HandleLeave(this); }))
        return QComboBox::event(e);
    switch (e->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::Polish:
        // An editable box adds or drops its line edit as a child, so these events catch it being
        // set or replaced.
        AttachEdit();
        break;
    default:
        break;
    }
    return QComboBox::event(e);
}

bool CFlatComboBox::eventFilter(QObject* watched, QEvent* e) {
    // Only events of the attached edit feed the tracker; the result is whatever the base filter
    // returns.
    if (watched == m_attachedEdit)
        QtHoverHost::Feed(m_tracker, e->type(), m_attachedEdit,
                          [this] { HandleLeave(m_attachedEdit); });
    return QComboBox::eventFilter(watched, e);
}

void CFlatComboBox::resizeEvent(QResizeEvent* e) {
    QComboBox::resizeEvent(e);
    // The edit is attached before it is placed, in case it was set since the last show.
    AttachEdit();
    PlaceEdit();
    AfterPositionChange();
}

void CFlatComboBox::moveEvent(QMoveEvent* e) {
    QComboBox::moveEvent(e);
    AfterPositionChange();
}

void CFlatComboBox::changeEvent(QEvent* e) {
    QComboBox::changeEvent(e);
    // Any change event places the edit again, so a geometry the base class gave it is replaced.
    PlaceEdit();
}

void CFlatComboBox::showEvent(QShowEvent* e) {
    QComboBox::showEvent(e);
    AttachEdit();
    PlaceEdit();
}

void CFlatComboBox::paintEvent(QPaintEvent* e) {
    const SysColors colours = CurrentSysColors();
    const ComboFrameLook look = CurrentFrameLook();
    const int thumb = ThumbWidth();
    const EdgeRect client = EdgeRect::From(rect());

    QPainter target(this);
    // Drawing goes to the surface over the damaged rectangle, with m_buffer kept across paints;
    // everything below uses the surface's painter.
    COffscreenSurface surface(target, e->rect(), m_buffer);
    QPainter& p = surface.Painter();
    p.setFont(font());

    // The field: its background and, without an edit part, the current item.
    EdgeRect inner = client.Deflated(1);
    // The field ends where the drop button strip begins.
    inner.right -= thumb;
    // Fill only here; the frames come last so the field and button fills cannot cover them.
    PaintFramedRect(p, inner, std::nullopt, look.inner);
    if (lineEdit() == nullptr) {
        // A list-only field shows the keyboard focus as a highlighted selection.
        const EdgeRect field = inner.Deflated(2);
        // While the list is open the focus highlight is not drawn.
        const bool focusShown = hasFocus() && isEnabled() && !m_dropped;
        if (focusShown)
            PaintFramedRect(p, field, std::nullopt, colours.highlight);
        const QRect textRect = field.ToQRect().adjusted(1, 0, 0, 0);
        if (focusShown)
            p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        else
            p.setPen(ToQColor(isEnabled() ? colours.btnText : colours.grayText));
        // Text wider than the field is cut with an ellipsis at the right.
        const QString shown =
            fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }

    // The drop button in its strip at the right edge, full height.
    const EdgeRect strip{client.right - thumb, client.top, client.right, client.bottom};
    CFlatButtonPainter(strip, CurrentButtonFlags(), colours).Draw(p);

    // Outer frame, inner frame over the sunken edge and the line that separates the field
    // from the drop button.
    PaintFramedRect(p, client, look.outer, std::nullopt);
    PaintFramedRect(p, inner, look.inner, std::nullopt);
    // A one-pixel separator at the field's right edge, where the strip was cut off.
    p.fillRect(QRect(inner.right, inner.top, 1, inner.Height()), ToQColor(look.inner));
}

} // namespace hvx

#include "ui/monitor/CFlatGroupBox.h"

#include "ui/toolkit/SystemColors.h"

#include <QPainter>

namespace hvx {

namespace {

constexpr int kTitleIndent = 8; // pixels from the frame's end to the title's gap
constexpr int kTitleGap = 2;    // blank pixels on each side of the title

} // namespace

CFlatGroupBox::CFlatGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setFlat(true);
}

void CFlatGroupBox::SetTitleSide(Qt::AlignmentFlag side) {
    m_side = side == Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
    update();
}

QRect CFlatGroupBox::TitleRect() const {
    if (title().isEmpty())
        return QRect();
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(title()) + 2 * kTitleGap;
    const int left =
        m_side == Qt::AlignRight ? rect().right() - kTitleIndent - width + 1 : kTitleIndent;
    return QRect(left, 0, width, metrics.height());
}

void CFlatGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const SysColors colours = CurrentSysColors();
    const QRect titleRect = TitleRect();
    // The frame's top line runs through the middle of the title text.
    const int top = titleRect.isNull() ? 0 : titleRect.center().y();
    QRect frame = rect().adjusted(0, top, -1, -1);
    p.setPen(ToQColor(colours.btnShadow));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    if (titleRect.isNull())
        return;
    p.fillRect(titleRect, palette().brush(backgroundRole()));
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, title());
}

} // namespace hvx

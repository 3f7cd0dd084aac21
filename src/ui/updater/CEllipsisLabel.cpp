/*
 * A single-line label that paints its own text. Line breaks become spaces. Text too wide for the
 * contents rectangle is cut after whole words and ends in "...". The tooltip shows the full text
 * only when something was cut.
 */
#include "ui/updater/CEllipsisLabel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

namespace hvx {

CEllipsisLabel::CEllipsisLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

namespace {

// "\r\n" is replaced first, so a Windows line break becomes one space instead of two.
QString Flattened(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

// Empty when the whole text is shown, so there is no tooltip.
QString CEllipsisLabel::CutAwayToolTip() const {
    const QString flat = Flattened(text());
    return ShownText() == flat ? QString() : flat;
}

// Returning true keeps QLabel from showing its own tooltip. An empty tip hides any tooltip already
// showing.
bool CEllipsisLabel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QLabel::event(event);
    const QString tip = CutAwayToolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
    return true;
}

// If "Update ready..." fits the width but "Update ready now..." does not, the result is "Update
// ready...". Text that fits whole is returned without an ellipsis.
QString CEllipsisLabel::ShownText() const {
    const QString flat = Flattened(text());
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    if (metrics.horizontalAdvance(flat) <= width)
        return flat;
    // Whole words as long as they fit together with the ellipsis.
    const QString ellipsis = QStringLiteral("...");
    const QStringList words = flat.split(QLatin1Char(' '));
    QString shown;
    for (const QString& word : words) {
        const QString next = shown.isEmpty() ? word : shown + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(next + ellipsis) > width)
            break;
        shown = next;
    }
    if (shown.isEmpty()) // not even the first word fits: cut it by characters
        return metrics.elidedText(flat, Qt::ElideRight, width);
    return shown + ellipsis;
}

// QLabel's alignment and wrap settings are not used here: the text is always left-aligned,
// vertically centred and on one line.
void CEllipsisLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ShownText());
}

} // namespace hvx

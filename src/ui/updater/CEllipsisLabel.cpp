#include "ui/updater/CEllipsisLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace hvx {

CEllipsisLabel::CEllipsisLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QString CEllipsisLabel::ShownText() const {
    QString flat = text();
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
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

void CEllipsisLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ShownText());
}

} // namespace hvx

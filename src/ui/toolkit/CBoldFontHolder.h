#pragma once

#include <QFont>
#include <QPainter>

namespace hvx {

// Switches the painter's current font to bold or normal weight, only when it has to
// change, and puts the old font back when it goes.
class CBoldFontHolder {
public:
    CBoldFontHolder(QPainter& painter, bool bold) : m_painter(painter) {
        const QFont current = painter.font();
        const bool isBold = current.weight() == QFont::Bold;
        if (bold != isBold) {
            m_old = current;
            QFont f = current;
            f.setWeight(bold ? QFont::Bold : QFont::Normal);
            m_painter.setFont(f);
            m_changed = true;
        }
    }
    ~CBoldFontHolder() {
        if (m_changed)
            m_painter.setFont(m_old);
    }
    CBoldFontHolder(const CBoldFontHolder&) = delete;
    CBoldFontHolder& operator=(const CBoldFontHolder&) = delete;

    bool Changed() const { return m_changed; }

private:
    QPainter& m_painter;
    QFont m_old;
    bool m_changed = false;
};

} // namespace hvx

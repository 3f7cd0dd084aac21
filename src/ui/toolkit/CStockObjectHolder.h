#pragma once

#include "core/toolkit/ColorModel.h"
#include "ui/toolkit/SystemColors.h"

#include <QFont>
#include <QPainter>
#include <QPen>

namespace hvx {

// Selects a shared font (the desktop's dialog font) and optionally a text colour into a
// painter; both are put back when the holder goes. kKeepTextColour leaves the colour alone.
class CStockObjectHolder {
public:
    static constexpr Colorref kKeepTextColour = 0xFF000000u;

    CStockObjectHolder(QPainter& painter, const QFont& font, Colorref textColour = kKeepTextColour)
        : m_painter(painter), m_oldFont(painter.font()), m_oldPen(painter.pen()),
          m_setColour(textColour != kKeepTextColour) {
        m_painter.setFont(font);
        if (m_setColour)
            m_painter.setPen(ToQColor(textColour));
    }
    ~CStockObjectHolder() {
        m_painter.setFont(m_oldFont);
        if (m_setColour)
            m_painter.setPen(m_oldPen);
    }
    CStockObjectHolder(const CStockObjectHolder&) = delete;
    CStockObjectHolder& operator=(const CStockObjectHolder&) = delete;

    bool ChangedTextColour() const { return m_setColour; }

private:
    QPainter& m_painter;
    QFont m_oldFont;
    QPen m_oldPen;
    bool m_setColour;
};

} // namespace hvx

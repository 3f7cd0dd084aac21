#pragma once

#include "core/toolkit/ColorModel.h"
#include "ui/toolkit/SystemColors.h"

#include <QBrush>
#include <QPainter>

namespace hvx {

// Selects a solid brush (or the empty brush for kNoBrush) into a painter for its lifetime.
class CBrushHolder {
public:
    static constexpr Colorref kNoBrush = 0xFFFFFFFFu;

    CBrushHolder(QPainter& painter, Colorref colour) : m_painter(painter), m_old(painter.brush()) {
        SetColor(colour);
    }
    ~CBrushHolder() { m_painter.setBrush(m_old); }
    CBrushHolder(const CBrushHolder&) = delete;
    CBrushHolder& operator=(const CBrushHolder&) = delete;

    void SetColor(Colorref colour) {
        if (colour == kNoBrush)
            m_painter.setBrush(Qt::NoBrush);
        else
            m_painter.setBrush(QBrush(ToQColor(colour)));
    }

private:
    QPainter& m_painter;
    QBrush m_old;
};

} // namespace hvx

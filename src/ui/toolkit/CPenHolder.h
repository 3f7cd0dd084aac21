#pragma once

#include "core/toolkit/ColorModel.h"
#include "ui/toolkit/SystemColors.h"

#include <QPainter>
#include <QPen>

namespace hvx {

// Selects a solid one-pixel pen into a painter for its lifetime and puts the old pen back.
class CPenHolder {
public:
    CPenHolder(QPainter& painter, Colorref colour) : m_painter(painter), m_old(painter.pen()) {
        SetColor(colour);
    }
    ~CPenHolder() { m_painter.setPen(m_old); }
    CPenHolder(const CPenHolder&) = delete;
    CPenHolder& operator=(const CPenHolder&) = delete;

    void SetColor(Colorref colour) {
        QPen pen(ToQColor(colour), 1.0, Qt::SolidLine);
        pen.setCosmetic(true);
        m_painter.setPen(pen);
    }

private:
    QPainter& m_painter;
    QPen m_old;
};

} // namespace hvx

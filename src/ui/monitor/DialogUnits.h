#pragma once

#include <QFont>
#include <QRect>

namespace hvx {

// Converts dialog units into pixels the way a dialog template is laid out: a horizontal
// unit is a quarter of the font's average character width, a vertical unit an eighth of
// its character height, each result rounded to the nearest pixel.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};

} // namespace hvx

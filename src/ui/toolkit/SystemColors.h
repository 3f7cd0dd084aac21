#pragma once

#include "core/toolkit/ColorModel.h"
#include "core/toolkit/SysColors.h"

#include <QColor>
#include <QPalette>

namespace hvx {

// The desktop's palette read as the system colours the flat controls derive from.
SysColors SysColorsFromPalette(const QPalette& palette);
// The colours of the application's current palette.
SysColors CurrentSysColors();

inline QColor ToQColor(Colorref c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline Colorref FromQColor(const QColor& c) {
    return MakeRgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                   static_cast<std::uint8_t>(c.blue()));
}
inline Colorref FromQRgb(QRgb c) {
    return MakeRgb(static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                   static_cast<std::uint8_t>(qBlue(c)));
}

} // namespace hvx

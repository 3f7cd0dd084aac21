/*
 * Reads the application palette as SysColors. Most fields come from the Active group, while
 * grayText comes from the Disabled button text.
 */
#include "ui/toolkit/SystemColors.h"

#include <QGuiApplication>

namespace hvx {

SysColors SysColorsFromPalette(const QPalette& p) {
    SysColors c{};
    c.highlight = FromQColor(p.color(QPalette::Active, QPalette::Highlight));
    c.btnFace = FromQColor(p.color(QPalette::Active, QPalette::Button));
    c.btnShadow = FromQColor(p.color(QPalette::Active, QPalette::Dark));
    c.dkShadow3d = FromQColor(p.color(QPalette::Active, QPalette::Shadow));
    c.btnText = FromQColor(p.color(QPalette::Active, QPalette::ButtonText));
    c.grayText = FromQColor(p.color(QPalette::Disabled, QPalette::ButtonText));
    c.window = FromQColor(p.color(QPalette::Active, QPalette::Base));
    c.menuText = FromQColor(p.color(QPalette::Active, QPalette::WindowText));
    // A theme whose disabled text equals the enabled text would hide the state.
    if (c.grayText == c.btnText)
        c.grayText = c.btnShadow;
    return c;
}

SysColors CurrentSysColors() {
    // The palette is read on each call, so a theme change shows in later calls.
    return SysColorsFromPalette(QGuiApplication::palette());
}

} // namespace hvx

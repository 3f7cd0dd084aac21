/*
 * Grabs a global rectangle from the screen that holds its top-left corner, falling back to the
 * primary screen. For a screen at x = 1920, a rectangle at x = 2000 is grabbed from x = 80. An
 * empty rectangle or a missing screen gives a null pixmap.
 */
#include "ui/toolkit/CaptureScreenRect.h"

#include <QGuiApplication>
#include <QScreen>

namespace hvx {

QPixmap CaptureScreenRect(const QRect& globalRect) {
    if (globalRect.isEmpty())
        return QPixmap();
    QScreen* screen = QGuiApplication::screenAt(globalRect.topLeft());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return QPixmap();
    const QRect geo = screen->geometry();
    // grabWindow(0, ...) takes coordinates relative to the screen.
    return screen->grabWindow(0, globalRect.x() - geo.x(), globalRect.y() - geo.y(),
                              globalRect.width(), globalRect.height());
}

} // namespace hvx

#pragma once

#include <QPixmap>
#include <QRect>

namespace hvx {

// Grabs what the screen shows in a rectangle given in global coordinates. Returns a null
// pixmap when no screen covers the rectangle or the platform cannot grab it.
QPixmap CaptureScreenRect(const QRect& globalRect);

} // namespace hvx

#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace hvx {

using GallerySheet = std::pair<QString, std::function<QImage()>>;

// The monitor's sheets: the status window in every language with both servers stopped,
// one starting and both running; the tray and context menus in Korean and English; the
// three notifiers with their real texts; the tray icon in its four states. `bundleDir`
// holds the language modules (lang/).
std::vector<GallerySheet> MonitorSheets(const QString& bundleDir);

// Grabs the whole primary screen into `file` (for looking at the real windows on a
// virtual display); false when it cannot.
bool GrabScreen(const QString& file);

} // namespace hvx

#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace hvx {

// Renders the toolkit gallery sheets into `outDir`; returns the number of files written,
// or -1 on failure.
int RenderGallery(const QString& outDir);

// Renders every "<name><id>*.svg" under `svgDir` to "<id>.png" in `outDir` at the
// picture's own size (the program icon also as "<id>-16.png"); returns files written.
int RenderIcons(const QString& svgDir, const QString& outDir);

// A desktop-like background of `size` to show a menu or a window over, so that shadows
// and borders show.
QPixmap GalleryBackdrop(const QSize& size);

} // namespace hvx

#pragma once

#include <QString>

namespace hvx {

// Renders the toolkit gallery sheets into `outDir`; returns the number of files written,
// or -1 on failure.
int RenderGallery(const QString& outDir);

// Renders every "<name><id>*.svg" under `svgDir` to "<id>.png" in `outDir` at the
// picture's own size (the program icon also as "<id>-16.png"); returns files written.
int RenderIcons(const QString& svgDir, const QString& outDir);

} // namespace hvx

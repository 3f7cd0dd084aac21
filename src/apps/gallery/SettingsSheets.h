#pragma once

#include <QString>

#include <string>

namespace hvx {

// Renders the settings sheet's five pages and the PHP extension dialog in Korean and in
// English, filled from the install directory `installDir` (ending in "/"), into `outDir`.
// Returns the number of files written, or -1 on failure.
int RenderSettingsSheets(const QString& outDir, const std::string& installDir);

} // namespace hvx

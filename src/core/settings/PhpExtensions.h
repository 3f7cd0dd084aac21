#pragma once

#include "core/settings/SettingsFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// The PHP.INI side of the extension manager. An extension is enabled when a line, after
// its leading tabs and blanks, begins with "extension=" and the file name, byte for byte.

bool IsExtensionEnabled(std::string_view iniText, std::string_view fileName);

// The text without its "extension=" lines (commented ones and "extension = x" stay), every
// kept line ended by "\n".
std::string ReadIniWithoutExtensions(std::string_view iniText);

// The checked files in the order PHP must load them: by name, but each module after the
// modules it needs (mysqlnd before mysqli and pdo_mysql, pdo before every pdo_ driver).
std::vector<std::string> ExtensionLoadOrder(std::vector<std::string> checked);

// The new PHP.INI text: the text without extension lines, then one "extension=" line per
// checked file in load order.
std::string BuildExtensionIni(std::string_view iniText, const std::vector<std::string>& checked);

// The extension files of a folder ("*.so"), sorted by name. Folders and links that lead
// nowhere are left out, since PHP could not load them; a missing folder gives none.
std::vector<std::string> ListExtensionFiles(const std::string& folder);

// The PHP manual's address for an extension file: "php_" and ".so" (".dll") removed.
std::string ExtensionManualUrl(std::string_view fileName);
inline constexpr const char* kPhpSite = "https://www.php.net";
inline constexpr const char* kExtensionHelpUrl =
    "https://www.php.net/manual/en/install.windows.extensions.php";

// Rewrites the extension lines of the PHP.INI at `phpIni` to load `checked`. A PHP.INI that
// cannot be read is not written; one that cannot be replaced puts the replacer's words in
// `reason` (when given).
FileError UpdateExtensions(const std::string& phpIni, const std::vector<std::string>& checked,
                           std::string* reason = nullptr);

} // namespace hvx

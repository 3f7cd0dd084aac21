#pragma once

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsPageModel.h"

#include <array>
#include <string>
#include <vector>

namespace hvx {

// One of the nine directives of the Apache page.
struct ApacheDirective {
    const char* readKey;
    const char* writeKey;
    int file; // 0 httpd.conf, 1 mod_cgi_php.conf, 2 mod_php.conf
    int editId;
};

// The Apache page: nine directives of httpd.conf, mod_cgi_php.conf and mod_php.conf.
// Each file is read once and, at a save, rewritten once (only the first line of each
// directive is replaced); a file that cannot be read is never written.
class ApacheSettingsModel : public SettingsPageModel {
public:
    // Port, ServerName, ServerAdmin, DirectoryIndex, DocumentRoot, ScriptAlias /PHP4/,
    // AddType (CGI), LoadModule php4_module, AddType (module).
    static constexpr std::size_t kCount = 9;
    static const std::array<ApacheDirective, kCount> kDirectives;
    enum Index : std::size_t {
        kPort,
        kServerName,
        kServerAdmin,
        kDirectoryIndex,
        kDocumentRoot,
        kScriptAlias,
        kCgiAddType,
        kLoadModule,
        kModAddType
    };

    explicit ApacheSettingsModel(std::string installDir);

    SettingsReport Load() override;
    SettingsReport Save() override;

    std::array<std::string, kCount>& Current() { return m_current; }
    const std::array<std::string, kCount>& Loaded() const { return m_loaded; }
    const std::string& ConfDir() const { return m_confDir; }
    const std::string& FilePath(int file) const { return m_paths[static_cast<std::size_t>(file)]; }

private:
    std::string m_confDir;
    std::array<std::string, 3> m_paths;
    std::array<FileError, 3> m_loadErrors{};
    std::array<std::string, kCount> m_current;
    std::array<std::string, kCount> m_loaded;
};

} // namespace hvx

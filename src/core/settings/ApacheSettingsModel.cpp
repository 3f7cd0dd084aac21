/*
 * Reads and writes the Apache page's nine directives across three conf files. Load reads each
 * file, records whether it could be read, and stores each directive's first value as both loaded
 * and current. The page edits Current. Save rereads each readable file, replaces the directives
 * the page changed, and rewrites the file only when a line differs.
 */
#include "core/settings/ApacheSettingsModel.h"

#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"
#include "core/settings/ConfDirective.h"

namespace hvx {

// The AddType key appears twice and is told apart by its file index, 1 or 2; its write key carries
// a trailing blank that the read key lacks.
const std::array<ApacheDirective, ApacheSettingsModel::kCount> ApacheSettingsModel::kDirectives{{
    {"Port", "Port", 0, 1020},
    {"ServerName", "ServerName", 0, 1022},
    {"ServerAdmin", "ServerAdmin", 0, 1021},
    {"DirectoryIndex", "DirectoryIndex", 0, 1023},
    {"DocumentRoot", "DocumentRoot", 0, 1028},
    {"ScriptAlias /PHP4/", "ScriptAlias /PHP4/", 1, 1024},
    {"AddType application/x-httpd-php", "AddType application/x-httpd-php ", 1, 1025},
    {"LoadModule php4_module", "LoadModule php4_module", 2, 1026},
    {"AddType application/x-httpd-php", "AddType application/x-httpd-php ", 2, 1027},
}};

ApacheSettingsModel::ApacheSettingsModel(std::string installDir)
    : m_confDir(FormatPath(fmt::kApacheConfDir, installDir)),
      m_paths{FormatPath(fmt::kOnConfHttpd, m_confDir),
              FormatPath(fmt::kOnConfModCgiPhp, m_confDir),
              FormatPath(fmt::kOnConfModPhp, m_confDir)} {}

SettingsReport ApacheSettingsModel::Load() {
    SettingsReport report;
    for (std::size_t f = 0; f < m_paths.size(); ++f) {
        std::string bytes;
        // The error is kept per file so Save skips that file. The lookups below still run on
        // whatever was read, and a directive not found loads as an empty string.
        m_loadErrors[f] = ReadSettingsFile(m_paths[f], bytes);
        if (m_loadErrors[f] != FileError::None)
            report.problems.push_back(FileProblem(m_paths[f], m_loadErrors[f]));
        const std::vector<std::string> lines = SplitTextLines(bytes);
        for (std::size_t i = 0; i < kCount; ++i) {
            if (kDirectives[i].file != static_cast<int>(f))
                continue;
            const long at = FindConfDirective(lines, kDirectives[i].readKey);
            m_loaded[i] = at < 0 ? std::string{}
                                 : ConfDirectiveValue(lines[static_cast<std::size_t>(at)],
                                                      kDirectives[i].readKey);
        }
    }
    m_current = m_loaded;
    return report;
}

SettingsReport ApacheSettingsModel::Save() {
    SettingsReport report;
    for (std::size_t f = 0; f < m_paths.size(); ++f) {
        if (m_loadErrors[f] != FileError::None)
            continue; // never write what could not be read
        std::string bytes;
        // The file is read again rather than reused from Load, so edits made on disk since then
        // are seen.
        if (const FileError e = ReadSettingsFile(m_paths[f], bytes); e != FileError::None) {
            report.problems.push_back(FileProblem(m_paths[f], e));
            continue;
        }
        const std::vector<std::string> before = SplitTextLines(bytes);
        std::vector<std::string> lines = before;
        std::vector<std::size_t> written;
        for (std::size_t i = 0; i < kCount; ++i) {
            const ApacheDirective& d = kDirectives[i];
            if (d.file != static_cast<int>(f))
                continue;
            const long at = FindConfDirective(lines, d.readKey);
            // A directive the file does not contain is never added.
            if (at < 0)
                continue;
            const std::string onDisk =
                ConfDirectiveValue(lines[static_cast<std::size_t>(at)], d.readKey);
            // Example: Port is loaded as 80, left at 80 on the page, and is now 8080 on disk.
            // Current equals loaded and disk differs, so 8080 stays. Had the page set 81, 81 would
            // be written.
            if (m_current[i] == m_loaded[i] && onDisk != m_loaded[i])
                continue; // changed by hand while the sheet was open: theirs stands
            SetConfDirectiveInLines(lines, d.readKey, d.writeKey, m_current[i]);
            written.push_back(i);
        }
        if (lines != before) {
            std::string reason;
            if (const FileError e = ReplaceSettingsFile(m_paths[f], JoinTextLines(lines), &reason);
                e != FileError::None) {
                report.problems.push_back(FileProblem(m_paths[f], e, reason));
                // After a failed write, this file's loaded values stay as they were, so the next
                // save compares against the older values again.
                continue;
            }
        }
        // What is on disk now is what a later save (the syntax test saves before the
        // sheet closes) compares against.
        for (std::size_t i : written)
            m_loaded[i] = m_current[i];
    }
    return report;
}

} // namespace hvx

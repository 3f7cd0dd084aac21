/*
 * Builds the first-run configuration of an install. Each sample template is read and split into
 * lines, and every marker is replaced by the install directory in forward-slash form. The result
 * is written over its target through ReplaceFileContents, after which five INI keys are seeded
 * through WriteProfileString. Targets and INI keys are written one by one, so one failure does not
 * stop the rest.
 */
#include "core/config/ConfigTemplates.h"

#include "core/common/TextFile.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

namespace hvx {

std::string TemplateDirText(const std::string& installDir) {
    std::string dir = installDir;
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return dir;
}

bool ExpandTemplate(const std::string& templatePath, const std::string& targetPath,
                    const std::string& installDir) {
    std::string error;
    return ExpandTemplate(templatePath, targetPath, installDir, error);
}

bool ExpandTemplate(const std::string& templatePath, const std::string& targetPath,
                    const std::string& installDir, std::string& error) {
    static constexpr std::string_view kMarker = "[[DIR]]";
    const std::string dirText = TemplateDirText(installDir);
    const auto text = ReadFileBytes(templatePath);
    if (!text) {
        error = targetPath + ": its template " + templatePath + " cannot be read";
        return false;
    }
    std::vector<std::string> lines = SplitTextLines(*text);
    for (std::string& line : lines) {
        // The next search starts after the inserted text, so a directory that itself contains the
        // marker is not expanded again and the loop ends. With dirText /srv/x, the line "[[DIR]]/a
        // [[DIR]]/b" becomes "/srv/x/a /srv/x/b".
        for (std::size_t at = line.find(kMarker); at != std::string::npos;
             at = line.find(kMarker, at + dirText.size()))
            line.replace(at, kMarker.size(), dirText);
    }
    // A folder missing below the install directory (webalizer/, mod/) is made, so that a
    // damaged install still gets its configuration.
    std::error_code ec;
    // The error code is ignored: a folder that could not be made shows up as the failed write
    // below, with its reason in error.
    const auto parent = std::filesystem::path(targetPath).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return ReplaceFileContents(targetPath, JoinTextLines(lines), error);
}

std::vector<TemplateTarget> ConfigTemplateTargets(const std::string& installDir) {
    return {
        {FormatPath(fmt::kSampleHttpd, installDir), FormatPath(fmt::kHttpdConf, installDir)},
        {FormatPath(fmt::kSampleModCgiPhp, installDir),
         FormatPath(fmt::kModCgiPhpConf, installDir)},
        {FormatPath(fmt::kSampleModPhp, installDir), FormatPath(fmt::kModPhpConf, installDir)},
        {FormatPath(fmt::kSampleMy, installDir), FormatPath(fmt::kMyCnf, installDir)},
        {FormatPath(fmt::kSamplePhp, installDir), FormatPath(fmt::kPhpIni, installDir)},
        {FormatPath(fmt::kSampleWebalizer, installDir),
         FormatPath(fmt::kWebalizerConf, installDir)},
    };
}

std::vector<std::string> GenerateConfigFiles(const std::string& installDir,
                                             const std::string& version, const std::string& lang,
                                             std::vector<std::string>* reasons) {
    std::vector<std::string> failed;
    // Targets are written in the order ConfigTemplateTargets lists them, and the returned failures
    // keep that order.
    for (const auto& t : ConfigTemplateTargets(installDir)) {
        std::string error;
        if (!ExpandTemplate(t.templatePath, t.targetPath, installDir, error)) {
            failed.push_back(t.targetPath);
            // A sample missing from the install is left to the start-up file check.
            if (reasons && ReadFileBytes(t.templatePath))
                reasons->push_back(error);
        }
    }
    const std::string ini = IniPath(installDir);
    // seeds and values pair by index, so an entry added to one array needs its partner at the same
    // position in the other.
    const std::pair<const char*, const char*> seeds[] = {
        {ini::kSectionHalvex, ini::kPassword},     {ini::kSectionHalvex, ini::kVersion},
        {ini::kSectionMysql, ini::kMysqlRootPass}, {ini::kSectionMysql, ini::kMysqlOptionStr},
        {ini::kSectionHalvex, ini::kLang},
    };
    const std::string values[] = {ini::kDefaultPassword, version, ini::kDefaultPassword,
                                  ini::kDefaultMysqlOptions, lang};
    bool iniFailed = false;
    // Each key is its own locked read-modify-write of the INI, and a failed key does not stop the
    // later ones.
    for (std::size_t i = 0; i < std::size(seeds); ++i) {
        std::string error;
        if (!WriteProfileString(seeds[i].first, seeds[i].second, values[i], ini, error) &&
            !iniFailed) {
            iniFailed = true; // the first reason is the one that counts
            if (reasons)
                reasons->push_back(error);
        }
    }
    // Only template targets are listed; a failed INI write shows up in reasons alone.
    return failed;
}

} // namespace hvx

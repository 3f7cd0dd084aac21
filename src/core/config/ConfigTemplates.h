#pragma once

#include <string>
#include <vector>

namespace hvx {

// The first-run configuration: the servers' configuration files are written from the
// sample templates, with the marker "[[DIR]]" replaced by the install directory.

// The text that replaces "[[DIR]]": the install directory with "\" turned into "/" and
// without its final "/".
std::string TemplateDirText(const std::string& installDir);

// Expands one template into its target. Lines are read in text mode and written with this
// platform's line end; bytes other than the marker pass through unchanged. The target is
// replaced atomically. Returns false, and leaves the target as it was, when the template
// cannot be read or the target cannot be written.
bool ExpandTemplate(const std::string& templatePath, const std::string& targetPath,
                    const std::string& installDir);
// The same, with the reason of a failure in `error` ("disk full" included).
bool ExpandTemplate(const std::string& templatePath, const std::string& targetPath,
                    const std::string& installDir, std::string& error);

// The six template/target pairs on an install directory, in the order they are written.
struct TemplateTarget {
    std::string templatePath;
    std::string targetPath;
};
std::vector<TemplateTarget> ConfigTemplateTargets(const std::string& installDir);

// Writes all six targets (a file that fails is skipped; the others are still written),
// then seeds Halvex5.ini: PASSWORD, VERSION, MYSQL_ROOT_PASS, MYSQL_OPTION_STR, LANG.
// Returns the targets that could not be written, for whoever wants to report them. With
// `reasons`: why each target was not written although its template could be read (a full
// disk, a folder that cannot be written), and why the INI was not, one line each.
std::vector<std::string> GenerateConfigFiles(const std::string& installDir,
                                             const std::string& version, const std::string& lang,
                                             std::vector<std::string>* reasons = nullptr);

} // namespace hvx

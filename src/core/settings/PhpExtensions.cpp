/*
 * Manages the extension lines of a PHP.INI text and lists the extension files of a folder.
 * IsExtensionEnabled and ReadIniWithoutExtensions scan the text line by line; ExtensionLoadOrder
 * sorts the checked files and puts each module's needs before it, and BuildExtensionIni appends
 * one line per file in that order to the stripped text. UpdateExtensions ties these to a file on
 * disk, writing only when the text changes.
 */
#include "core/settings/PhpExtensions.h"

#include "core/common/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace hvx {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// "mysqli.so" -> "mysqli"; "php_mysqli.dll" -> "mysqli".
std::string ModuleName(std::string_view file) {
    // Only one leading "php_" is removed, and a suffix only when the name is longer than it, so
    // ".so" alone stays ".so".
    std::string name(file);
    if (StartsWith(name, "php_"))
        name.erase(0, 4);
    for (std::string_view ext : {".so", ".dll"}) {
        if (name.size() > ext.size() &&
            name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
            name.resize(name.size() - ext.size());
    }
    return name;
}

// Modules that must be loaded before a module can load.
std::vector<std::string> Needs(const std::string& module) {
    // Needs are listed by module name, so a "php_x.dll" file and an "x.so" file both find the same
    // entry.
    static const std::map<std::string, std::vector<std::string>> kNeeds{
        {"mysqli", {"mysqlnd"}},   {"pdo_mysql", {"pdo", "mysqlnd"}},
        {"pdo_sqlite", {"pdo"}},   {"pdo_pgsql", {"pdo"}},
        {"pdo_odbc", {"pdo"}},     {"pdo_dblib", {"pdo"}},
        {"pdo_firebird", {"pdo"}}, {"xsl", {"dom"}},
        {"xmlreader", {"dom"}},    {"wddx", {"xml"}}};
    const auto it = kNeeds.find(module);
    // Returns a copy, so callers may hold it while the recursion calls Needs again.
    return it == kNeeds.end() ? std::vector<std::string>{} : it->second;
}

} // namespace

// A prefix match on the whole "extension=" plus name, after indentation: a line
// "extension=mysqli.so" enables "mysqli.so"; a line "extension = mysqli.so" does not.
bool IsExtensionEnabled(std::string_view iniText, std::string_view fileName) {
    const std::string sought = "extension=" + std::string(fileName);
    for (const std::string& line : SplitTextLines(iniText)) {
        if (StartsWith(SkipIndent(line), sought))
            return true;
    }
    return false;
}

// Lines are rejoined with "\n" whatever their original endings were, so the result can differ from
// the input even with no extension lines.
std::string ReadIniWithoutExtensions(std::string_view iniText) {
    std::string out;
    out.reserve(iniText.size());
    for (const std::string& line : SplitTextLines(iniText)) {
        if (StartsWith(SkipIndent(line), "extension="))
            continue;
        out += line;
        out += '\n';
    }
    return out;
}

std::vector<std::string> ExtensionLoadOrder(std::vector<std::string> checked) {
    // Sorting first gives the name order for modules without needs and makes fileOf keep the
    // alphabetically first file when two files share a module name, since emplace does not
    // overwrite.
    std::sort(checked.begin(), checked.end());
    std::map<std::string, std::string> fileOf; // module -> file
    for (const std::string& f : checked)
        fileOf.emplace(ModuleName(f), f);
    std::vector<std::string> order;
    std::set<std::string> placed;
    std::set<std::string> visiting;
    // Depth first: a module's needs go before it; a cycle is cut where it closes.
    auto place = [&](auto&& self, const std::string& file) -> void {
        if (placed.count(file) || visiting.count(file))
            return;
        visiting.insert(file);
        // A need that is not checked is skipped; nothing is added that the user did not check.
        for (const std::string& need : Needs(ModuleName(file))) {
            const auto it = fileOf.find(need);
            if (it != fileOf.end())
                self(self, it->second);
        }
        visiting.erase(file);
        placed.insert(file);
        order.push_back(file);
    };
    // The placed set also drops a file checked twice.
    for (const std::string& f : checked)
        place(place, f);
    return order;
}

std::string BuildExtensionIni(std::string_view iniText, const std::vector<std::string>& checked) {
    std::string out = ReadIniWithoutExtensions(iniText);
    for (const std::string& f : ExtensionLoadOrder(checked)) {
        out += "extension=";
        out += f;
        out += '\n';
    }
    return out;
}

// Either error ends the listing quietly: a folder that cannot be opened gives an empty list, and a
// failed step keeps the names found so far.
std::vector<std::string> ListExtensionFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Needs at least one character before ".so", so a file named just ".so" is left out.
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        std::error_code sec;
        if (!fs::is_regular_file(it->path(), sec)) // follows links; dangling ones fail
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes every occurrence, not just a prefix or suffix: "php_mysqli.dll" gives the path part
// "mysqli".
std::string ExtensionManualUrl(std::string_view fileName) {
    std::string rest(fileName);
    for (std::string_view cut : {"php_", ".dll", ".so"}) {
        for (std::size_t at; (at = rest.find(cut)) != std::string::npos;)
            rest.erase(at, cut.size());
    }
    return std::string(kPhpSite) + "/" + rest;
}

FileError UpdateExtensions(const std::string& phpIni, const std::vector<std::string>& checked,
                           std::string* reason) {
    std::string text;
    if (const FileError e = ReadSettingsFile(phpIni, text); e != FileError::None)
        return e;
    const std::string updated = BuildExtensionIni(text, checked);
    // An unchanged text is not rewritten, so the file keeps its time stamp and no replace can
    // fail.
    if (updated == text)
        return FileError::None;
    return ReplaceSettingsFile(phpIni, updated, reason);
}

} // namespace hvx

/*
 * Picks the language module at start-up from the INI LANG value or the system locale, finds its
 * file in the install directory ignoring letter case, and loads it. The loaded module goes into a
 * process-wide slot that ResourceModule reads, and ResourceModule returns the built-in module
 * while the slot is empty. A failed load leaves the slot as it was.
 */
#include "core/lang/LanguageStartup.h"

#include "core/common/AsciiCase.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"

#include <filesystem>

namespace hvx {

namespace {

// Empty until a LoadLanguageModule call succeeds; each success replaces it.
std::optional<LangModule> g_resourceModule;

} // namespace

std::string LanguageForLocale(std::string_view locale) {
    // "ll_CC.codeset@modifier": only language and country count.
    const std::size_t cut = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, cut);
    const std::string_view lang = name.substr(0, name.find('_'));
    // Example: "zh_TW.UTF-8" cuts to "zh_TW", giving language "zh" and country "TW". A locale
    // without "_" has an empty country, so a plain "zh" falls through to LANG_EN.
    const std::string_view country =
        name.find('_') == std::string_view::npos ? "" : name.substr(name.find('_') + 1);
    if (lang == "ko")
        return "LANG_KR";
    if (lang == "ja")
        return "LANG_JP";
    if (lang == "zh") {
        if (country == "TW" || country == "HK")
            return "LANG_CNT";
        if (country == "CN" || country == "SG")
            return "LANG_CN";
    }
    return "LANG_EN";
}

std::optional<std::string> FindLanguageModuleFile(const std::string& installDir,
                                                  std::string_view lang) {
    // Rejecting "/", "." and ".." keeps the name a single file inside installDir.
    if (lang.empty() || lang.find('/') != std::string_view::npos || lang == "." || lang == "..")
        return std::nullopt;
    const std::string file = std::string(lang) + ".lng";
    // installDir is joined without a separator, so the path is right only when installDir ends in
    // "/" or is empty.
    const std::string exact = installDir + file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec))
        return exact;
    const std::string dir = installDir.empty() ? "./" : installDir;
    // An iteration error ends the scan quietly. The first regular file whose name matches ignoring
    // case wins, in directory order.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (EqualsNoCase(it->path().filename().string(), file) && it->is_regular_file(ec))
            return it->path().string();
    }
    return std::nullopt;
}

bool LoadLanguageModule(const std::string& installDir, std::string_view systemLocale,
                        std::string& strLang, MessageSink& messages) {
    const std::string ini = IniPath(installDir);
    strLang = ReadProfileString(ini::kSectionHalvex, ini::kLang, "", ini);
    if (strLang.empty())
        strLang = LanguageForLocale(systemLocale);

    std::optional<LangModule> module;
    if (auto path = FindLanguageModuleFile(installDir, strLang))
        module = LangModule::Load(*path);
    if (!module) {
        messages.ShowMessage("Halvex5", "Language Load Error", MessageIcon::None);
        // Writing LANG_EN makes the next start try the English module instead of the one that
        // failed.
        WriteProfileString(ini::kSectionHalvex, ini::kLang, "LANG_EN", ini);
        return false;
    }
    g_resourceModule = std::move(module);
    return true;
}

const LangModule& ResourceModule() {
    return g_resourceModule ? *g_resourceModule : LangModule::BuiltIn();
}

} // namespace hvx

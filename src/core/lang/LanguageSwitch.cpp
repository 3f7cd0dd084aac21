/*
 * Maps the tray menu's language commands to their LANG names and confirmation strings. A switch
 * writes LANG to the INI file, then shows the confirmation.
 */
#include "core/lang/LanguageSwitch.h"

#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"

#include <array>

namespace hvx {

namespace {
// Each entry holds the menu command id, the LANG value written to the INI file, and the string id
// of the confirmation shown afterwards.
constexpr std::array<LanguageCommand, 5> kLanguageCommands{{
    {199, "LANG_KR", 105},
    {200, "LANG_JP", 106},
    {201, "LANG_EN", 114},
    {202, "LANG_CN", 118},
    {206, "LANG_CNT", 120},
}};
} // namespace

std::optional<LanguageCommand> FindLanguageCommand(int command) {
    for (const auto& c : kLanguageCommands)
        if (c.command == command)
            return c;
    return std::nullopt;
}

bool SwitchLanguage(int command, const std::string& installDir, MessageSink& messages) {
    const auto entry = FindLanguageCommand(command);
    if (!entry)
        return false;
    WriteProfileString(ini::kSectionHalvex, ini::kLang, entry->lang, IniPath(installDir));
    // Both texts are loaded after the write, so they come in the new language.
    const char* caption = LoadLangString(kStringCaption);
    const char* text = LoadLangString(entry->confirmationString);
    messages.ShowMessage(caption, text, MessageIcon::Information);
    return true;
}

} // namespace hvx

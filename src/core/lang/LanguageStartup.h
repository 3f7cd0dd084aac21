#pragma once

#include "core/common/MessageSink.h"
#include "core/lang/LangModule.h"

#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// The language name for a locale such as "ko_KR.UTF-8": ko -> LANG_KR, ja -> LANG_JP,
// zh_CN / zh_SG -> LANG_CN, zh_TW / zh_HK -> LANG_CNT, anything else -> LANG_EN.
std::string LanguageForLocale(std::string_view locale);

// The file of module `lang` ("<lang>.lng") in the install directory; a name that differs
// only in letter case is accepted, as file names of the original platform were. Nothing
// when there is no such file or the name is not a plain file name.
std::optional<std::string> FindLanguageModuleFile(const std::string& installDir,
                                                  std::string_view lang);

// Start-up choice and load of the language module. `strLang` receives LANG from the INI
// file, or the choice by `systemLocale` when LANG is empty. On success the module becomes
// the process's resource module (ResourceModule) and true is returned. On failure the
// message "Language Load Error" goes to `messages`, LANG is written as "LANG_EN" and
// false is returned.
bool LoadLanguageModule(const std::string& installDir, std::string_view systemLocale,
                        std::string& strLang, MessageSink& messages);

// The module chosen at start-up: dialogs and menus take their texts from it. Before a
// successful start-up load it is the built-in module.
const LangModule& ResourceModule();

} // namespace hvx

#pragma once

#include <string>

namespace hvx {

// The string that names the program ("Halvex 5"): the caption of its windows and boxes.
inline constexpr unsigned kStringCaption = 104;

// The install directory whose Halvex5.ini and .lng files LoadLangString uses.
// Set once at start-up (tests set it to their temporary install directory).
void SetLangInstallDir(std::string installDir);
const std::string& LangInstallDir();

// Text of string-table entry `id` (104..150) in the language that `LANG` of section
// `Halvex` names right now (read on every call, default "LANG_KR"). "LANG_KR" exactly
// uses the built-in Korean texts; any other value loads "<value>.lng" from the install
// directory, and a module that cannot be loaded falls back to the built-in texts.
// The result lives in one of 8 rotating buffers of 512 bytes: it stays valid until
// eight more calls have been made. An id the module lacks gives an empty text.
const char* LoadLangString(unsigned id);

} // namespace hvx

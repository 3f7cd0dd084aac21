#pragma once

#include "core/config/IniKeys.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsPageModel.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hvx {

// One key of a profile file (Halvex5.ini, PHP.INI) as a page holds it.
struct ProfileEdit {
    std::string section;
    std::string key;
    std::string loaded;                 // what the page read (the fallback when missing)
    std::string current;                // what the page holds now
    std::optional<std::string> written; // the value to write, when not `current`
    bool raw = false; // write the value exactly as given (PHP.INI), without protective quotes
    // False: a key missing from the file is not added while its value is empty (an empty
    // PHP.INI value would replace PHP's own default, memory_limit= means no memory at all).
    bool addEmptyWhenMissing = true;
};

// Reads several keys whole (no length cut) from one profile text; missing keys read as
// their fallback.
std::string ReadProfileValue(const std::string& text, const char* section, const char* key,
                             const char* fallback);

// Reads the values of `keys` whole from the profile file at `path`, in their order. A
// missing file reads as every key's fallback; any other failure to read is added to
// `report` (and the keys read as their fallbacks too).
std::vector<std::string> ReadProfileKeys(const std::string& path, std::span<const ini::IniKey> keys,
                                         SettingsReport& report);

// Writes the edits with one replacement of the file. A key whose value on disk still is
// the one the page read is written; a key that changed on disk meanwhile is written only
// when the user changed it too, so a hand edit of another key survives. A file that is
// missing is created when `createMissing`, otherwise left missing; a file that cannot be
// read is not written. Nothing is written when the text would stay the same. A failed
// replacement puts the replacer's words in `reason` (when given).
FileError SaveProfileEdits(const std::string& path, const std::vector<ProfileEdit>& edits,
                           bool createMissing, std::string* reason = nullptr);

} // namespace hvx

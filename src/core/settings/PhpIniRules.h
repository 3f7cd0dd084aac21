#pragma once

#include <array>
#include <string>
#include <string_view>

namespace hvx {

// The nineteen PHP.INI settings of the PHP page, in the order the page shows them.
struct PhpSetting {
    const char* key;
    const char* section;
    bool path;     // written between double quotes
    int editId;    // the page's edit control
    int chooserId; // its folder or file chooser button, 0 for none
    bool folder;   // the chooser picks a folder (else a file)
};

inline constexpr std::size_t kPhpSettingCount = 19;
extern const std::array<PhpSetting, kPhpSettingCount> kPhpSettings;

// Indexes into kPhpSettings in the order the page writes them (keys missing from the file
// are added to their section in this order).
extern const std::array<std::size_t, kPhpSettingCount> kPhpSaveOrder;

// Index of a key in kPhpSettings (exact spelling), or kPhpSettingCount.
std::size_t PhpSettingIndex(std::string_view key);

// The text written after "key=". A path setting that does not begin with a double quote
// is put between double quotes (an empty one becomes two double quotes); a value that
// already begins with one is left alone. Any other value is written as it is, unless PHP
// would read it differently ("a;b" would end at the ";", "a=b" does not parse): then it
// goes between double quotes too, which the reading rule removes again. Line breaks are
// flattened to blanks.
std::string PhpIniWrittenValue(const PhpSetting& setting, std::string_view value);

// The limits preset list: entries 1 to 4 set six values; entry 0 and unknown entries set
// nothing. The six keys, in order.
inline constexpr std::array<const char*, 6> kLimitPresetKeys{
    "file_uploads",       "upload_max_filesize", "post_max_size",
    "max_execution_time", "max_input_time",      "memory_limit"};
inline constexpr std::size_t kLimitPresetEntries = 5;
// Values of entry `entry` for kLimitPresetKeys, or null for entry 0 and out of range.
const std::array<const char*, 6>* LimitPreset(int entry);

// The mail-server preset list: the SMTP host of entries 1 to 7, null for entry 0 and
// out of range.
inline constexpr std::size_t kSmtpPresetEntries = 8;
const char* SmtpPreset(int entry);

} // namespace hvx

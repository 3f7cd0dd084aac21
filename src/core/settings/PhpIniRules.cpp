/*
 * Holds the table of the PHP.INI settings the PHP page edits, the order they are saved in, and the
 * fixed presets for the limit and mail server choices. PhpSettingIndex maps a key to its table
 * row, and PhpIniWrittenValue turns a typed value into the text placed after the key. Entries are
 * fixed at build time and never change.
 */
#include "core/settings/PhpIniRules.h"

namespace hvx {

// Nineteen rows, each naming the key as PHP.INI spells it and the section it belongs to;
// kPhpSaveOrder and PhpSettingIndex refer to rows by position, so rows must not be reordered
// without updating both.
const std::array<PhpSetting, kPhpSettingCount> kPhpSettings{{
    {"register_globals", "PHP", false, 1019, 0, false},
    {"auto_prepend_file", "PHP", true, 1020, 1017, false},
    {"auto_append_file", "PHP", true, 1021, 1018, false},
    {"default_mimetype", "PHP", false, 1022, 0, false},
    {"default_charset", "PHP", false, 1023, 0, false},
    {"include_path", "PHP", true, 1024, 1011, true},
    {"doc_root", "PHP", true, 1025, 1012, true},
    {"user_dir", "PHP", true, 1026, 1013, true},
    {"extension_dir", "PHP", true, 1027, 1014, true},
    {"file_uploads", "PHP", false, 1028, 0, false},
    {"upload_tmp_dir", "PHP", true, 1029, 1016, true},
    {"upload_max_filesize", "PHP", false, 1030, 0, false},
    {"post_max_size", "PHP", false, 1031, 0, false},
    {"sendmail_from", "mail function", false, 1032, 0, false},
    {"session.save_path", "Session", true, 1033, 1015, true},
    {"SMTP", "mail function", false, 1034, 0, false},
    {"max_execution_time", "PHP", false, 1035, 0, false},
    {"max_input_time", "PHP", false, 1036, 0, false},
    {"memory_limit", "PHP", false, 1037, 0, false},
}};

// register_globals ... post_max_size, max_input_time, memory_limit, max_execution_time,
// sendmail_from, SMTP, session.save_path.
const std::array<std::size_t, kPhpSettingCount> kPhpSaveOrder{0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                                              10, 11, 12, 17, 18, 16, 13, 15, 14};

// Exact, case-sensitive comparison: "SMTP" is found, "smtp" is not. A key not in the table returns
// kPhpSettingCount, which is no valid index.
std::size_t PhpSettingIndex(std::string_view key) {
    for (std::size_t i = 0; i < kPhpSettings.size(); ++i) {
        if (key == kPhpSettings[i].key)
            return i;
    }
    return kPhpSettingCount;
}

// Line breaks and NUL become blanks first, so the value stays on its own line: "a\nb" gives "a b".
std::string PhpIniWrittenValue(const PhpSetting& setting, std::string_view value) {
    std::string flat;
    flat.reserve(value.size() + 2);
    for (char c : value)
        flat += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    // Path values are always quoted unless they already start with a quote: C:\tmp becomes
    // "C:\tmp".
    if (setting.path) {
        if (!flat.empty() && flat.front() == '"')
            return flat;
        return "\"" + flat + "\"";
    }
    // Other values are quoted only when they hold one of these characters or start or end with a
    // blank or tab, and only if they hold no quote of their own: "a;b" becomes quoted, "text/html"
    // stays bare, and a value already holding a quote is left as it is.
    const bool special = flat.find_first_of(";=&|~!(){}^$") != std::string::npos;
    const bool edgeBlank = !flat.empty() && (flat.front() == ' ' || flat.front() == '\t' ||
                                             flat.back() == ' ' || flat.back() == '\t');
    if ((special || edgeBlank) && flat.find('"') == std::string::npos)
        return "\"" + flat + "\"";
    return flat;
}

namespace {

constexpr std::array<std::array<const char*, 6>, 4> kLimitPresets{{
    {"On", "20M", "21M", "30", "60", "8M"},
    {"On", "100M", "120M", "300", "120", "16M"},
    {"On", "1024M", "1030M", "0", "0", "32M"},
    {"Off", "20M", "21M", "30", "60", "8M"},
}};

constexpr std::array<const char*, 7> kSmtpHosts{
    "mail.thrunet.com", "mail.hanaro.com",      "mail.bora.net", "mail.shinbiro.com",
    "mail.kornet.net",  "mail.dreamline.co.kr", "localhost"};

} // namespace

// Entries are counted from 1, so 1 to 4 give a row and 0, negatives or 5 and above give null.
const std::array<const char*, 6>* LimitPreset(int entry) {
    if (entry < 1 || entry > static_cast<int>(kLimitPresets.size()))
        return nullptr;
    return &kLimitPresets[static_cast<std::size_t>(entry - 1)];
}

// Entries are counted from 1 as well: 1 to 7 give a host name, anything else null.
const char* SmtpPreset(int entry) {
    if (entry < 1 || entry > static_cast<int>(kSmtpHosts.size()))
        return nullptr;
    return kSmtpHosts[static_cast<std::size_t>(entry - 1)];
}

} // namespace hvx

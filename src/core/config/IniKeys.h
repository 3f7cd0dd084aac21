/*
 * Names the sections, keys and default values of Halvex5.ini as constants. The IniKey records tie
 * a key to its section and to the value a missing key reads as, so a reader passes one object. The
 * bare names serve writers such as the first-run seeding in GenerateConfigFiles.
 */
#pragma once

// Sections, keys and defaults of Halvex5.ini, shared by both programs.
namespace hvx::ini {

// The profile reader matches section and key names case-insensitively, so only their spelling has
// to agree with the file.
inline constexpr const char* kSectionHalvex = "Halvex";
inline constexpr const char* kSectionMysql = "MYSQL";
inline constexpr const char* kSectionDdns = "DDNS";

inline constexpr const char* kLang = "LANG";
inline constexpr const char* kVersion = "VERSION";
inline constexpr const char* kPassword = "PASSWORD";
inline constexpr const char* kAutoTray = "AUTO_TRAY";
inline constexpr const char* kAutoStartHalvex = "AUTO_START_HALVEX";
inline constexpr const char* kAutoStartApache = "AUTO_START_APACHE";
inline constexpr const char* kAutoStartMysql = "AUTO_START_MYSQL";
inline constexpr const char* kAutoStartUpdate = "AUTO_START_UPDATE";

inline constexpr const char* kMysqlRootPass = "MYSQL_ROOT_PASS";
inline constexpr const char* kMysqlOptionStr = "MYSQL_OPTION_STR";

inline constexpr const char* kDdnsAutoUpdate = "DDNS_AUTO_UPDATE";
inline constexpr const char* kDdnsAutoTime = "DDNS_AUTO_TIME";
inline constexpr const char* kDdnsTitle = "DDNS_TITLE";
inline constexpr const char* kDdnsUserId = "DDNS_USERID";
inline constexpr const char* kDdnsUserPs = "DDNS_USERPS";
inline constexpr const char* kDnipUserId = "DNIP_USERID";
inline constexpr const char* kDnipUserPs = "DNIP_USERPS";

// This one default is the fallback of both PASSWORD and MYSQL_ROOT_PASS, and GenerateConfigFiles
// seeds it into both keys, so changing it changes the first-run value of each.
inline constexpr const char* kDefaultPassword = "tamborel";
inline constexpr const char* kMonitorVersion = "200601230";
inline constexpr const char* kUpdaterDefaultVersion = "000000000";
// GenerateConfigFiles seeds this as MYSQL_OPTION_STR, and it is also that key's fallback, so one
// edit changes both.
inline constexpr const char* kDefaultMysqlOptions = "--language=korean --skip-innodb --skip-bdb";
inline constexpr const char* kDefaultDdnsAutoTime = "60";

// A key with its section and the value a missing key reads as, so that no reader can pair
// a key with the wrong section or default.
struct IniKey {
    const char* section;
    const char* name;
    const char* fallback;
};

// Flags fall back to "N", except the Apache and MySQL auto-starts, which fall back to "Y";
// IsProfileFlagOn treats only a value beginning with upper-case Y as on.
inline constexpr IniKey kKeyAutoTray{kSectionHalvex, kAutoTray, "N"};
inline constexpr IniKey kKeyAutoStartHalvex{kSectionHalvex, kAutoStartHalvex, "N"};
inline constexpr IniKey kKeyAutoStartApache{kSectionHalvex, kAutoStartApache, "Y"};
inline constexpr IniKey kKeyAutoStartMysql{kSectionHalvex, kAutoStartMysql, "Y"};
inline constexpr IniKey kKeyPassword{kSectionHalvex, kPassword, kDefaultPassword};

inline constexpr IniKey kKeyDdnsAutoUpdate{kSectionDdns, kDdnsAutoUpdate, "N"};
// The fallback is a string like every other value, so a reader that needs a number must convert
// it.
inline constexpr IniKey kKeyDdnsAutoTime{kSectionDdns, kDdnsAutoTime, kDefaultDdnsAutoTime};
// The DDNS title and account keys read as an empty string when missing.
inline constexpr IniKey kKeyDdnsTitle{kSectionDdns, kDdnsTitle, ""};
inline constexpr IniKey kKeyDdnsUserId{kSectionDdns, kDdnsUserId, ""};
inline constexpr IniKey kKeyDdnsUserPs{kSectionDdns, kDdnsUserPs, ""};
inline constexpr IniKey kKeyDnipUserId{kSectionDdns, kDnipUserId, ""};
inline constexpr IniKey kKeyDnipUserPs{kSectionDdns, kDnipUserPs, ""};

inline constexpr IniKey kKeyMysqlRootPass{kSectionMysql, kMysqlRootPass, kDefaultPassword};
inline constexpr IniKey kKeyMysqlOptionStr{kSectionMysql, kMysqlOptionStr, kDefaultMysqlOptions};

} // namespace hvx::ini

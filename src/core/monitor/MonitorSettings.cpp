/*
 * Reads the monitor's start-up settings from one INI file. Y/N keys become booleans through
 * IsProfileFlagOn, while the version and the DDNS interval stay as raw text. Any missing key takes
 * the default given here.
 */
#include "core/monitor/MonitorSettings.h"

#include "core/config/IniKeys.h"
#include "core/config/ProfileStore.h"

namespace hvx {

namespace {

constexpr std::size_t kIniBuffer = 100;

} // namespace

MonitorSettings MonitorSettings::Load(const std::string& iniPath) {
    auto flag = [&](const char* section, const char* key, const char* def) {
        return IsProfileFlagOn(ReadProfileString(section, key, def, iniPath, kIniBuffer));
    };
    MonitorSettings s;
    // The defaults differ: the tray and DDNS auto-update default to off ("N"), and both server
    // auto-starts default to on ("Y").
    s.autoTray = flag(ini::kSectionHalvex, ini::kAutoTray, "N");
    s.autoStartApache = flag(ini::kSectionHalvex, ini::kAutoStartApache, "Y");
    s.autoStartMysql = flag(ini::kSectionHalvex, ini::kAutoStartMysql, "Y");
    s.localVersion = ReadProfileString(ini::kSectionHalvex, ini::kVersion, ini::kMonitorVersion,
                                       iniPath, kIniBuffer);
    s.ddnsAutoUpdate = flag(ini::kSectionDdns, ini::kDdnsAutoUpdate, "N");
    s.ddnsAutoTime = ReadProfileString(ini::kSectionDdns, ini::kDdnsAutoTime,
                                       ini::kDefaultDdnsAutoTime, iniPath, kIniBuffer);
    return s;
}

} // namespace hvx

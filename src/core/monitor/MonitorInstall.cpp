/*
 * Answers questions about one install, using the directory and INI path fixed at construction.
 * Covers the language, localized messages, Apache's Port value, and MySQL's root password and
 * options. Each getter reads its file again on every call, so edits to Halvex5.ini or httpd.conf
 * show on the next call. Messages follow the INI's current LANG, while IsChinese follows the
 * start-up language when one was given.
 */
#include "core/monitor/MonitorInstall.h"

#include "core/common/TextFile.h"
#include "core/common/TrimBlanks.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"

namespace hvx {

namespace {

// This is the buffer size passed to ReadProfileString when reading the MySQL start options.
constexpr std::size_t kIniBuffer = 100;
// The root password is read whole, up to what the MySQL server object keeps (255): a cut
// password would be refused by the server.
constexpr std::size_t kPasswordBuffer = 256;

} // namespace

MonitorInstall::MonitorInstall(std::string installDir, std::string programLang)
    : m_dir(std::move(installDir)), m_iniPath(hvx::IniPath(m_dir)),
      m_programLang(std::move(programLang)) {}

std::string MonitorInstall::Lang() const {
    // "LANG_KR" is the answer when the INI has no LANG key.
    return ReadProfileString(ini::kSectionHalvex, ini::kLang, "LANG_KR", m_iniPath);
}

std::string MonitorInstall::ProgramLang() const {
    // An empty start-up language falls back to the INI's LANG as it reads now.
    return m_programLang.empty() ? Lang() : m_programLang;
}

bool MonitorInstall::IsChinese() const {
    const std::string lang = ProgramLang();
    return lang == "LANG_CN" || lang == "LANG_CNT";
}

std::string MonitorInstall::Text(MonitorText text, std::string_view a1, std::string_view a2) const {
    return MonitorMessage(Lang(), text, a1, a2);
}

void MonitorInstall::Say(MessageSink& sink, MonitorText text, MessageIcon icon, std::string_view a1,
                         std::string_view a2) const {
    sink.ShowMessage(LoadLangString(kStringCaption), Text(text, a1, a2), icon);
}

std::string MonitorInstall::ApachePort() const {
    return std::string(TrimBlanks(ReadApachePort(m_dir)));
}

std::string MonitorInstall::ReadApachePort(const std::string& installDir) {
    const auto bytes = ReadFileBytes(FormatPath(fmt::kHttpdConf, installDir));
    if (!bytes)
        return {};
    for (const std::string& line : SplitTextLines(*bytes)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const std::string_view rest = std::string_view(line).substr(start);
        // The case-sensitive prefix test also accepts longer words such as "PortNumber". "Port
        // 8080" gives "8080", while "Port\t 80" gives " 80", which ApachePort trims to "80".
        if (rest.substr(0, 4) != "Port")
            continue;
        // The name and the one character after it (normally the blank) are dropped.
        return rest.size() > 5 ? std::string(rest.substr(5)) : std::string();
    }
    return {};
}

std::string MonitorInstall::MysqlRootPassword(std::string_view defaultPassword) const {
    return ReadProfileString(ini::kSectionMysql, ini::kMysqlRootPass, defaultPassword, m_iniPath,
                             kPasswordBuffer);
}

std::string MonitorInstall::MysqlOptions() const {
    return ReadProfileString(ini::kSectionMysql, ini::kMysqlOptionStr, ini::kDefaultMysqlOptions,
                             m_iniPath, kIniBuffer);
}

} // namespace hvx

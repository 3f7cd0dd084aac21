#include "core/app/CMonitorApp.h"

#include "core/config/ConfigTemplates.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"

#include <filesystem>

namespace hvx {

int CMonitorApp::Run(MonitorAppHost& host) {
    m_strVersion = ini::kMonitorVersion;
    m_szInstallDir = FormatPath("%s", InstallDirFromProgramPath(host.ProgramPath()));
    m_szIniPath = hvx::IniPath(m_szInstallDir);
    SetLangInstallDir(m_szInstallDir);

    if (!LoadLanguageModule(m_szInstallDir, host.SystemLocale(), m_strLang, host))
        return -1;

    // No INI file yet: this is the first run, which writes the servers' configuration and
    // seeds the INI file. It runs before the single-instance check, so two quick first
    // starts may both write the same files; every write replaces its file whole.
    std::error_code ec;
    if (!std::filesystem::exists(m_szIniPath, ec)) {
        m_bFirstRun = true;
        GenerateConfigFiles(m_szInstallDir, m_strVersion, m_strLang);
    }

    host.InstallMenuHook();
    int code = 0;
    if (host.AcquireSingleInstance())
        code = host.RunMainWindow();
    else
        host.SendCommandToRunningInstance(kCommandShowMonitor);
    host.RemoveMenuHook();
    return code;
}

} // namespace hvx

#include "core/app/CMonitorApp.h"

#include "core/config/ConfigTemplates.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"

#include <filesystem>
#include <string>
#include <vector>

namespace hvx {

void CMonitorApp::RestrictIniToOwner(MonitorAppHost& host) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms perms = fs::status(m_szIniPath, ec).permissions();
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    if (ec || (perms & others) == fs::perms::none)
        return;
    fs::permissions(m_szIniPath, others, fs::perm_options::remove, ec);
    if (ec)
        host.LogNote(m_szIniPath +
                     " holds passwords and other users can read it; it could not be "
                     "made private: " +
                     ec.message());
    else
        host.LogNote(m_szIniPath + " held passwords readable by other users; it is now readable "
                                   "by its owner only");
}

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
        std::vector<std::string> reasons;
        GenerateConfigFiles(m_szInstallDir, m_strVersion, m_strLang, &reasons);
        if (!reasons.empty()) {
            // Said with its cause (a full disk, a folder that cannot be written), not as a
            // broken installation; the INI this run began goes again, so that the next
            // start writes everything once more.
            std::filesystem::remove(m_szIniPath, ec);
            std::string text = "The configuration files could not be written:";
            for (const auto& reason : reasons)
                text += "\n" + reason;
            host.ShowMessage(LoadLangString(kStringCaption), text, MessageIcon::Stop);
            return 1;
        }
    } else {
        RestrictIniToOwner(host);
    }

    host.InstallMenuHook();
    int code = 0;
    if (host.AcquireSingleInstance())
        code = host.RunMainWindow();
    else
        host.ShowRunningInstance();
    host.RemoveMenuHook();
    return code;
}

} // namespace hvx

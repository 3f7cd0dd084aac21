#include "core/servers/CApacheServer.h"

#include "core/config/InstallLayout.h"
#include "core/lang/LoadLangString.h"
#include "core/servers/ApachePortRule.h"

#include <fstream>

namespace hvx {

CApacheServer::CApacheServer(ServerContext& context, std::string_view installDir)
    : CServerControl(context, kServiceName) {
    m_szBaseDir = FormatPath(fmt::kApacheDir, installDir);
    SetConfigFile(FormatPath(fmt::kApacheConfOnApacheDir, m_szBaseDir));
    m_nPort = 80;
    ReadConfig();
}

int CApacheServer::ReadConfig() {
    // Opened for update, as the original rule did: a file this user may not write
    // leaves the port as it is.
    std::fstream file(m_szConfigPath, std::ios::in | std::ios::out);
    if (!file.is_open())
        return 0;
    m_nPort = ReadApachePort(file, m_nPort);
    return 0;
}

std::string CApacheServer::InstallCommand() const {
    return CutText(m_szBaseDir + "Apache.exe -k install -n HVX_APACHE", 259);
}

std::string CApacheServer::RemoveCommand() const {
    return CutText(m_szBaseDir + "Apache.exe -k uninstall -n HVX_APACHE", 259);
}

std::string CApacheServer::StartCommand() const {
    return CutText(m_szBaseDir + "Apache.exe -k start", 259);
}

std::string CApacheServer::StopCommand() const {
    return CutText(m_szBaseDir + "Apache.exe -k shutdown", 359);
}

// The restart command runs Apache of this install, not whichever one a search of the
// program folders would find first.
std::string CApacheServer::RestartCommand() const {
    return CutText(m_szBaseDir + "Apache.exe -k restart", 259);
}

unsigned CApacheServer::InstallService() {
    const unsigned r = m_context.processes.WinExec(InstallCommand(), false);
    if (r < 32)
        return ReopenService() ? 1 : 0;
    return 0;
}

unsigned CApacheServer::RemoveService() {
    CloseService();
    const unsigned r = m_context.processes.WinExec(RemoveCommand(), false);
    return r < 32 ? r : 0;
}

unsigned CApacheServer::StartConsole() {
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "Apache";
    options.hidden = true;
    m_procInfo = {};
    return m_context.processes.CreateProcess(StartCommand(), options, &m_procInfo);
}

unsigned CApacheServer::StopConsole() {
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "Stopping Apache";
    options.hidden = true;
    return m_context.processes.CreateProcess(StopCommand(), options, nullptr);
}

unsigned CApacheServer::Restart() {
    if (m_bServiceMode) {
        m_context.handles.ScmStopService(m_hService);
        SetRestartPending(true);
        return 0;
    }
    if (m_context.messages)
        m_context.messages->ShowMessage(LoadLangString(104), "Apache.exe -k restart",
                                        MessageIcon::None);
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "Restarting Apache";
    options.hidden = true;
    return m_context.processes.CreateProcess(RestartCommand(), options, nullptr) == 0 ? 1 : 0;
}

} // namespace hvx

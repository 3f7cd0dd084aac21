#include "core/servers/CApacheServer.h"

#include "core/common/LastOutputLine.h"
#include "core/config/InstallLayout.h"
#include "core/lang/LoadLangString.h"
#include "core/servers/ApachePidFile.h"
#include "core/servers/ApachePortRule.h"
#include "core/servers/OwnServerProcesses.h"

#include <fstream>

namespace hvx {

CApacheServer::CApacheServer(ServerContext& context, std::string_view installDir)
    : CServerControl(context, kServiceName) {
    m_szInstallDir = std::string(installDir);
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

// The stop program is watched: when it finds nothing to stop, or Apache does not end, the
// server goes back to Running with the reason instead of staying Stopping.
unsigned CApacheServer::StopConsole() {
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "Stopping Apache";
    options.hidden = true;
    return LaunchStopProgram(StopCommand(), options);
}

CServerControl::StopVerdict CApacheServer::JudgeStopExit(const ChildExit& exit,
                                                         std::string* reason) {
    if (exit.exitCode == 0)
        return StopVerdict::Accepted;
    if (reason) {
        const std::string line = LastOutputLine(exit.output);
        *reason =
            "Apache could not be stopped: " +
            (line.empty() ? "its stop program ended with code " + std::to_string(exit.exitCode)
                          : line);
    }
    return StopVerdict::Refused;
}

// The program that runs this install's Apache (and ends it with its workers), else
// Apache's main process as its pid file names it.
int CApacheServer::FindOwnServerProcess() {
    std::vector<ProcessEntry> list;
    if (!m_context.processes.ListProcesses(list))
        return 0;
    for (const auto& entry : list) {
        if (IsApacheStarter(entry, m_szBaseDir) && IsTrustedProcess(entry, list))
            return entry.processId;
    }
    const int main = ReadApachePidFile(m_szConfigPath, m_szBaseDir);
    for (const auto& entry : list) {
        if (entry.processId == main && IsApacheProcess(entry, m_szBaseDir) &&
            IsTrustedProcess(entry, list))
            return main;
    }
    return 0;
}

std::vector<std::string> CApacheServer::OwnPrograms() const {
    return {m_szBaseDir + "Apache", m_szBaseDir + "Apache.exe"};
}

// Started by root, Apache's workers run as "www-data": only leftovers of ours to end.
std::vector<std::string> CApacheServer::ServiceAccounts() const {
    return {"www-data", kInstallOwnerAccount};
}

// Called when no running Apache of this install was found but its port is held: any
// apache2 process of this install is then a worker whose main process died, still
// answering on the port and deaf to a polite request to end. Processes of other install
// directories never match.
bool CApacheServer::EndLeftoverProcesses() {
    std::vector<ProcessEntry> list;
    if (!m_context.processes.ListProcesses(list))
        return false;
    bool ended = false;
    for (const auto& entry : list) {
        if (IsApacheProcess(entry, m_szBaseDir) && !IsApacheStarter(entry, m_szBaseDir) &&
            IsTrustedProcess(entry, list))
            ended = m_context.processes.EndProcess(entry.processId, true) || ended;
    }
    return ended;
}

bool CApacheServer::WatchReadiness() {
    std::ifstream conf(m_szConfigPath);
    if (!conf.is_open())
        return false;
    return m_events.WatchFile(ApachePidFilePath(conf, m_szBaseDir));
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

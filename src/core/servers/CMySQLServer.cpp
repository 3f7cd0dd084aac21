#include "core/servers/CMySQLServer.h"

#include "core/config/InstallLayout.h"
#include "core/system/CommandLine.h"

namespace hvx {

CMySQLServer::CMySQLServer(ServerContext& context, std::string_view installDir)
    : CServerControl(context, kServiceName) {
    static constexpr const char* kCandidates[] = {"mysqld-nt.exe", "mysqld.exe"};
    m_szBaseDir = FormatPath(fmt::kMysqlBinDir, installDir);
    for (std::size_t i = m_context.ntPlatform ? 0 : 1; i < std::size(kCandidates); ++i) {
        m_szMysqldPath = CutText(m_szBaseDir + kCandidates[i], 259);
        if (!ResolveProgramFile(m_szMysqldPath).empty())
            break;
    }
    m_szDefaultsFile = FormatPath(fmt::kMyCnf, installDir);
    SetConfigFile(m_szDefaultsFile);
    m_szRootPass.clear();
}

std::string CMySQLServer::InstallCommand() const {
    return CutText(m_szBaseDir + "mysqld-max-nt.exe --install HVX_MYSQL --defaults-file=\"" +
                       m_szDefaultsFile + "\"",
                   259);
}

std::string CMySQLServer::RemoveCommand() const {
    return CutText(m_szBaseDir + "mysqld-max-nt.exe --remove HVX_MYSQL", 259);
}

std::string CMySQLServer::StartCommand() const {
    return CutText("\"" + m_szMysqldPath + "\" --standalone " + m_szOptions + " ", 559);
}

// mysqladmin is named with its full path, in quotes: a bare name would find whatever
// mysqladmin the system has, which does not know this server's port.
std::string CMySQLServer::StopCommand() const {
    std::string line = "\"" + m_szBaseDir + "mysqladmin.exe\" -uroot ";
    if (!m_szRootPass.empty())
        line += "-p" + m_szRootPass + " ";
    line += "shutdown";
    return CutText(line, 259);
}

unsigned CMySQLServer::InstallService() {
    const unsigned r = m_context.processes.WinExec(InstallCommand(), false);
    if (r < 32)
        return ReopenService() ? 1 : 0;
    return 0;
}

unsigned CMySQLServer::RemoveService() {
    CloseService();
    const unsigned r = m_context.processes.WinExec(RemoveCommand(), false);
    return r < 32 ? r : 0;
}

unsigned CMySQLServer::StartConsole() {
    LaunchOptions options;
    options.title = "MySQL";
    options.hidden = true;
    m_procInfo = {};
    return m_context.processes.CreateProcess(StartCommand(), options, &m_procInfo);
}

unsigned CMySQLServer::StopConsole() {
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "MySQL Shutdown";
    options.hidden = true;
    m_context.processes.CreateProcess(StopCommand(), options, nullptr);
    return 0;
}

unsigned CMySQLServer::Restart() {
    if (m_bServiceMode) {
        const bool stopped = m_context.handles.ScmStopService(m_hService);
        SetRestartPending(true);
        return stopped ? 1 : 0;
    }
    Stop();
    return Start();
}

} // namespace hvx

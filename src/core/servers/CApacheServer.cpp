#include "core/servers/CApacheServer.h"

#include "core/common/LastOutputLine.h"
#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"
#include "core/servers/ApachePidFile.h"
#include "core/servers/ApachePortRule.h"
#include "core/servers/OwnServerProcesses.h"

#include <filesystem>
#include <fstream>

namespace hvx {

namespace {

std::string_view TrimLine(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Apache's own words about a configuration it refused, from the lines it logged: the
// "Syntax error on line N of FILE:" line with the complaint that follows it.
std::string ConfigErrorLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Syntax error") == std::string::npos)
            continue;
        std::string text(TrimLine(lines[i]));
        if (i + 1 < lines.size() && !TrimLine(lines[i + 1]).empty())
            text += " " + std::string(TrimLine(lines[i + 1]));
        return text;
    }
    return {};
}

} // namespace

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

unsigned CApacheServer::InstallService() {
    const unsigned r = m_context.processes.StartDetached(InstallCommand(), false);
    if (r != 0)
        return ReopenService() ? 1 : 0;
    return 0;
}

unsigned CApacheServer::RemoveService() {
    CloseService();
    return m_context.processes.StartDetached(RemoveCommand(), false);
}

unsigned CApacheServer::StartConsole() {
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "Apache";
    options.hidden = true;
    m_procInfo = {};
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(StartLogPath(), ec);
    m_startLogSize = ec ? 0 : size;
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

std::string CApacheServer::StartFailureReason() {
    const auto text = ReadFileBytes(StartLogPath());
    if (!text)
        return {};
    // A log that shrank was started afresh: all of it is new.
    const std::size_t from = m_startLogSize <= text->size() ? m_startLogSize : 0;
    const std::vector<std::string> lines = SplitTextLines(std::string_view(*text).substr(from));
    if (std::string config = ConfigErrorLines(lines); !config.empty())
        return config;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (!TrimLine(*it).empty())
            return std::string(TrimLine(*it));
    }
    return {};
}

ServerFailure CApacheServer::EndedAtStartFailure() {
    ServerFailure failure = CServerControl::EndedAtStartFailure();
    if (failure.detail.find("Syntax error") != std::string::npos)
        failure.kind = ServerFailure::Kind::ConfigBroken;
    return failure;
}

bool CApacheServer::WatchReadiness() {
    std::ifstream conf(m_szConfigPath);
    if (!conf.is_open())
        return false;
    return m_events.WatchFile(ApachePidFilePath(conf, m_szBaseDir));
}

} // namespace hvx

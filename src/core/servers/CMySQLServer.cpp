#include "core/servers/CMySQLServer.h"

#include "core/common/LastOutputLine.h"
#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"
#include "core/lang/LoadLangString.h"
#include "core/servers/MysqlOptionFile.h"
#include "core/servers/MysqlStartLog.h"
#include "core/servers/OwnServerProcesses.h"
#include "core/system/CommandLine.h"

#include <filesystem>

namespace hvx {

CMySQLServer::CMySQLServer(ServerContext& context, std::string_view installDir)
    : CServerControl(context, kServiceName) {
    m_szInstallDir = std::string(installDir);
    static constexpr const char* kCandidates[] = {"mysqld-nt.exe", "mysqld.exe"};
    m_szBaseDir = FormatPath(fmt::kMysqlBinDir, installDir);
    for (const char* candidate : kCandidates) {
        m_szMysqldPath = CutText(m_szBaseDir + candidate, 259);
        if (!ResolveProgramFile(m_szMysqldPath).empty())
            break;
    }
    m_szDefaultsFile = FormatPath(fmt::kMyCnf, installDir);
    SetConfigFile(m_szDefaultsFile);
    m_szRootPass.clear();
    ReadConfig();
}

int CMySQLServer::ReadConfig() {
    // Without its my.cnf the server will not start at all: no port to check, the launch
    // says why.
    const auto text = ReadFileBytes(m_szDefaultsFile);
    m_nPort = text ? ReadMysqlPort(*text, m_szOptions) : 0;
    return 0;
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
// mysqladmin the system has, which does not know this server's port. The password stays
// off the command line, which every user of the machine can read while it runs.
std::string CMySQLServer::StopCommand() const {
    return CutText("\"" + m_szBaseDir + "mysqladmin.exe\" -uroot shutdown", 259);
}

std::vector<std::string> CMySQLServer::StopEnvironment() const {
    if (m_szRootPass.empty())
        return {};
    return {"MYSQL_PWD=" + m_szRootPass};
}

unsigned CMySQLServer::InstallService() {
    const unsigned r = m_context.processes.StartDetached(InstallCommand(), false);
    if (r != 0)
        return ReopenService() ? 1 : 0;
    return 0;
}

unsigned CMySQLServer::RemoveService() {
    CloseService();
    return m_context.processes.StartDetached(RemoveCommand(), false);
}

unsigned CMySQLServer::StartConsole() {
    LaunchOptions options;
    options.title = "MySQL";
    options.hidden = true;
    m_procInfo = {};
    m_startLogs = StartLogs();
    // The server says when it takes connections, and when it goes down, on a socket of
    // ours; only the server program gets its name (the stand-in hands it on to it alone).
    if (const std::string notify = m_events.OpenNotifySocket(); !notify.empty())
        options.environment.push_back("NOTIFY_SOCKET=" + notify);
    const unsigned err = m_context.processes.CreateProcess(StartCommand(), options, &m_procInfo);
    m_events.AcceptNotifySender(err == 0 ? m_procInfo.processId : 0);
    return err;
}

std::vector<std::pair<std::string, std::uintmax_t>> CMySQLServer::StartLogs() const {
    std::vector<std::string> files;
    // The stand-in's own notes when it cannot read my.cnf, beside my.cnf.
    files.push_back(std::filesystem::path(m_szDefaultsFile).parent_path() / "mysqld-start.log");
    if (const auto text = ReadFileBytes(m_szDefaultsFile)) {
        const std::string log = ReadMysqlServerOption(*text, "log-error");
        if (!log.empty() && log.front() == '/') {
            files.push_back(log);
        } else if (!log.empty()) {
            // A relative name lies in the data directory.
            const std::string data = ReadMysqlServerOption(*text, "datadir");
            if (!data.empty())
                files.push_back(std::filesystem::path(data) / log);
        }
    }
    std::vector<std::pair<std::string, std::uintmax_t>> logs;
    for (const std::string& f : files) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(f, ec);
        logs.emplace_back(f, ec ? 0 : size);
    }
    return logs;
}

std::string CMySQLServer::StartFailureReason() {
    for (const auto& [file, sizeAtLaunch] : m_startLogs) {
        const auto text = ReadFileBytes(file);
        if (!text)
            continue;
        // A log that shrank was started afresh: all of it is new.
        const std::size_t from = sizeAtLaunch <= text->size() ? sizeAtLaunch : 0;
        if (std::string reason = MysqlStartFailureLine(std::string_view(*text).substr(from));
            !reason.empty())
            return reason;
    }
    return {};
}

unsigned CMySQLServer::StopConsole() {
    LaunchOptions options;
    options.workingDir = m_szBaseDir;
    options.title = "MySQL Shutdown";
    options.hidden = true;
    options.environment = StopEnvironment();
    // The server stays Stopping while the shutdown is on its way; a mysqladmin that
    // cannot even be started leaves it Running, with the reason.
    const unsigned err = LaunchStopProgram(StopCommand(), options);
    if (err != 0) {
        m_szStopFailure = "MySQL could not be stopped: mysqladmin could not be started (error " +
                          std::to_string(err) + ")";
        if (m_context.messages)
            m_context.messages->ShowMessage(LoadLangString(104), m_szStopFailure,
                                            MessageIcon::Exclamation);
    }
    return err;
}

CServerControl::StopVerdict CMySQLServer::JudgeStopExit(const ChildExit& exit,
                                                        std::string* reason) {
    if (exit.exitCode == 0)
        return StopVerdict::Accepted;
    const std::string& out = exit.output;
    std::string text;
    StopVerdict verdict = StopVerdict::Refused;
    if (out.find("Access denied") != std::string::npos) {
        text = out.find("using password: NO") != std::string::npos
                   ? "access denied for root: no password is stored, and the server needs one"
                   : "access denied for root: the stored password is wrong";
    } else if (out.find("Can't connect") != std::string::npos ||
               out.find("Lost connection") != std::string::npos ||
               out.find("server has gone away") != std::string::npos) {
        // Started a moment ago, the server does not take connections yet: the shutdown
        // is sent again until it does (a bounded number of times).
        verdict = StopVerdict::Retry;
        text = "the server did not take the shutdown command: " + LastOutputLine(out);
    } else {
        const std::string line = LastOutputLine(out);
        text = line.empty() ? "mysqladmin ended with code " + std::to_string(exit.exitCode) : line;
    }
    if (reason)
        *reason = "MySQL could not be stopped: " + text;
    return verdict;
}

int CMySQLServer::FindOwnServerProcess() {
    std::vector<ProcessEntry> list;
    if (!m_context.processes.ListProcesses(list))
        return 0;
    for (const auto& entry : list) {
        if (IsMysqlServerProcess(entry, m_szDefaultsFile, m_szBaseDir) &&
            IsTrustedProcess(entry, list))
            return entry.processId;
    }
    return 0;
}

std::vector<std::string> CMySQLServer::OwnPrograms() const {
    std::vector<std::string> programs;
    for (const char* name : {"mysqld-nt", "mysqld", "mysqld-max-nt"}) {
        programs.push_back(m_szBaseDir + name);
        programs.push_back(m_szBaseDir + name + ".exe");
    }
    return programs;
}

// Started by root, MariaDB runs as Debian's "mysql" account.
std::vector<std::string> CMySQLServer::ServiceAccounts() const {
    return {"mysql", kInstallOwnerAccount};
}

} // namespace hvx

#pragma once

#include "core/servers/CServerControl.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace hvx {

// MariaDB under "<install>/Server/MySQL/": as a service always through mysqld-max-nt with
// my.cnf; as a console process the best mysqld present with "--standalone" and the
// user's options; stopped by mysqladmin with the root password (never on its command
// line). A shutdown that reaches the server before it takes connections is sent again;
// one it refuses (a wrong password) brings the state back to Running with the reason.
class CMySQLServer : public CServerControl {
public:
    static constexpr const char* kServiceName = "HVX_MYSQL";

    CMySQLServer(ServerContext& context, std::string_view installDir);

    unsigned InstallService() override;
    unsigned RemoveService() override;
    unsigned StartConsole() override;
    unsigned StopConsole() override;
    int FindOwnServerProcess() override;
    // The port the server will listen on, from my.cnf and the options: Start checks it
    // before launching, so a port held by another program is named at once.
    int ReadConfig() override;
    // Why the server that ended right after its start did not start: the cause its error
    // log (my.cnf's log-error, or the stand-in's mysqld-start.log) gained since the launch.
    std::string StartFailureReason() override;
    std::string ProgramPath() const override { return m_szMysqldPath; }
    std::vector<std::string> OwnPrograms() const override;
    std::vector<std::string> ServiceAccounts() const override;

    void SetOptions(std::string_view options) { m_szOptions = CutText(options, 255); }
    void SetRootPassword(std::string_view password) { m_szRootPass = CutText(password, 255); }
    const std::string& GetOptions() const { return m_szOptions; }
    const std::string& GetRootPassword() const { return m_szRootPass; }
    const std::string& GetMysqldPath() const { return m_szMysqldPath; }
    const std::string& GetBaseDir() const { return m_szBaseDir; }
    const std::string& GetDefaultsFile() const { return m_szDefaultsFile; }

    std::string InstallCommand() const;
    std::string RemoveCommand() const;
    std::string StartCommand() const;
    // The shutdown command line: it carries no password. The password goes to mysqladmin
    // through its environment (StopEnvironment), where only this user can read it.
    std::string StopCommand() const;
    std::vector<std::string> StopEnvironment() const;

protected:
    StopVerdict JudgeStopExit(const ChildExit& exit, std::string* reason) override;
    // The readiness socket it was launched with ("READY=1"), when there is one.
    bool WatchReadiness() override { return m_events.HasNotifySocket(); }

private:
    // The files the server writes why it stops, each with its size at the launch.
    std::vector<std::pair<std::string, std::uintmax_t>> StartLogs() const;

    std::vector<std::pair<std::string, std::uintmax_t>> m_startLogs;
    std::string m_szBaseDir;
    std::string m_szMysqldPath;
    std::string m_szRootPass;
    std::string m_szOptions;
    std::string m_szDefaultsFile;
};

} // namespace hvx

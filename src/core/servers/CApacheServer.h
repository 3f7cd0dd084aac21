#pragma once

#include "core/servers/CServerControl.h"

#include <cstdint>

namespace hvx {

// Apache under "<install>/Server/Apache/": its own program does the work, this class
// builds the command lines and reads the port from conf/httpd.conf.
class CApacheServer : public CServerControl {
public:
    static constexpr const char* kServiceName = "HVX_APACHE";

    CApacheServer(ServerContext& context, std::string_view installDir);

    unsigned InstallService() override;
    unsigned RemoveService() override;
    unsigned StartConsole() override;
    unsigned StopConsole() override;
    int ReadConfig() override;
    int FindOwnServerProcess() override;
    std::vector<std::string> OwnPrograms() const override;
    std::vector<std::string> ServiceAccounts() const override;
    // Why Apache ended right after its start: the lines its log gained since the launch
    // that name a broken configuration ("Syntax error on line 3 of ...: Invalid command
    // ..."), else its last line there; empty when it gained none.
    std::string StartFailureReason() override;
    // ConfigBroken with Apache's own line when the configuration was at fault.
    ServerFailure EndedAtStartFailure() override;
    std::string ProgramPath() const override { return m_szBaseDir + "Apache.exe"; }
    // The log Apache's program writes what it says while it starts (logs/error.log).
    std::string StartLogPath() const { return m_szBaseDir + "logs/error.log"; }

    const std::string& GetBaseDir() const { return m_szBaseDir; }

    // The command lines, as run.
    std::string InstallCommand() const;
    std::string RemoveCommand() const;
    std::string StartCommand() const;
    std::string StopCommand() const;

protected:
    StopVerdict JudgeStopExit(const ChildExit& exit, std::string* reason) override;
    bool EndLeftoverProcesses() override;
    // Its pid file: put in place when Apache is ready, removed when it goes down.
    bool WatchReadiness() override;

private:
    std::string m_szBaseDir;
    std::uintmax_t m_startLogSize = 0; // the log's size at the last launch
};

} // namespace hvx

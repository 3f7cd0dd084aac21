#pragma once

#include "core/servers/CServerControl.h"

namespace hvx {

// Apache under "<install>/Server/Apache/": its own program does the work, this class
// builds the command lines and reads the port from conf/httpd.conf.
class CApacheServer : public CServerControl {
public:
    static constexpr const char* kServiceName = "HVX_APACHE";

    CApacheServer(ServerContext& context, std::string_view installDir);

    unsigned Restart() override;
    unsigned InstallService() override;
    unsigned RemoveService() override;
    unsigned StartConsole() override;
    unsigned StopConsole() override;
    int ReadConfig() override;
    int FindOwnServerProcess() override;
    std::vector<std::string> OwnPrograms() const override;
    std::vector<std::string> ServiceAccounts() const override;

    const std::string& GetBaseDir() const { return m_szBaseDir; }

    // The command lines, as run.
    std::string InstallCommand() const;
    std::string RemoveCommand() const;
    std::string StartCommand() const;
    std::string StopCommand() const;
    std::string RestartCommand() const;

protected:
    StopVerdict JudgeStopExit(const ChildExit& exit, std::string* reason) override;
    bool EndLeftoverProcesses() override;
    // Its pid file: put in place when Apache is ready, removed when it goes down.
    bool WatchReadiness() override;

private:
    std::string m_szBaseDir;
};

} // namespace hvx

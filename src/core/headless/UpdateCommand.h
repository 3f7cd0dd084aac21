#pragma once

#include "core/headless/MonitorClient.h"
#include "core/headless/MonitorCommandLine.h"
#include "core/net/HttpTransport.h"
#include "core/system/Processes.h"

#include <string>
#include <string_view>

namespace hvx {

// What --update needs from the world: the update server, the running monitor, the
// updater and the terminal.
class UpdateCommandHost {
public:
    virtual ~UpdateCommandHost() = default;

    // The release the update server publishes, read as the monitor's own check reads it;
    // empty when it could not be asked, with the reason in `error`.
    virtual std::string FetchRemoteRelease(std::string& error) = 0;

    enum class Handover { Done, NoMonitor, Refused };
    // Asks the monitor of this install directory to run the updater and end, as a click
    // on its update notice does.
    virtual Handover AskMonitorToUpdate() = 0;
    // Starts the updater when no monitor runs; false with the reason in `error`.
    virtual bool StartUpdater(std::string& error) = 0;

    virtual void Print(std::string_view line) = 0;
    virtual void PrintError(std::string_view line) = 0;
};

// The world of --update from the program's parts: the update server the install
// directory's Halvex5.ini names, the monitor's channel, and the updater beside the program.
class InstallUpdateHost : public UpdateCommandHost {
public:
    InstallUpdateHost(std::string installDir, HttpTransport& http, MonitorClientHost& monitor,
                      Processes& processes)
        : m_installDir(std::move(installDir)), m_http(http), m_monitor(monitor),
          m_processes(processes) {}

    std::string FetchRemoteRelease(std::string& error) override;
    Handover AskMonitorToUpdate() override;
    bool StartUpdater(std::string& error) override;
    void Print(std::string_view line) override { m_monitor.Print(line); }
    void PrintError(std::string_view line) override { m_monitor.PrintError(line); }

private:
    std::string m_installDir;
    HttpTransport& m_http;
    MonitorClientHost& m_monitor;
    Processes& m_processes;
};

// --update: compares the local release with the update server's and says which it is
// (kExitDone: up to date, kExitNotReached: a new release exists, kExitCheckFailed: the
// server could not be asked). With --yes a new release is installed: the running monitor
// hands over to the updater and ends (or, without one, the updater is started); the
// result is then kExitDone once the updater runs.
int RunUpdateCommand(const MonitorCommandLine& commandLine, const std::string& localRelease,
                     UpdateCommandHost& host);

} // namespace hvx

#pragma once

#include "core/app/MonitorAppHost.h"
#include "core/headless/HeadlessMonitorView.h"
#include "core/monitor/RequestRunner.h"
#include "core/net/HttpTransport.h"
#include "core/servers/ServerContext.h"
#include "core/system/HostNetwork.h"
#include "core/system/Processes.h"
#include "core/system/Shell.h"
#include "host/SingleInstanceChannel.h"
#include "ui/common/QtTimerHost.h"

#include <functional>
#include <string>

namespace hvx {

// The monitor without windows (Halvex5 --headless), on a QCoreApplication: the same
// controller as the status window, a view that prints lines on standard output, the
// single-instance channel for a second start and the command line, and the shutdown on
// SIGTERM, SIGINT or SIGHUP.
class HeadlessMonitorAppHost : public MonitorAppHost {
public:
    struct Platform {
        ServerContext& servers;
        Shell& shell;
        Processes& processes;
        HostNetwork& network;
        HttpTransport& http;
        RequestRunner& requests;
        bool servicesAvailable = false;
        std::string programPath;
        std::string locale;
        bool autoStartServers = true; // false: --no-autostart
        // Starts the monitor again (its channel already let go); false with the reason.
        // Empty: this monitor cannot start itself again.
        std::function<bool(std::string& error)> relaunch{};
    };

    HeadlessMonitorAppHost(Platform platform, SingleInstanceChannel& channel);

    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    std::string ProgramPath() override;
    std::string SystemLocale() override;
    void InstallMenuHook() override {}
    void RemoveMenuHook() override {}
    bool AcquireSingleInstance() override;
    void ShowRunningInstance() override;
    int RunMainWindow() override;
    void LogNote(std::string_view note) override;

    // How long the end waits for the console servers it stopped.
    static constexpr unsigned kStopWaitMs = 30000;

    // A monitor already ran for this install directory, so this one did not start.
    bool FoundAnother() const { return m_foundAnother; }

private:
    Platform m_platform;
    SingleInstanceChannel& m_channel;
    HeadlessMonitorView m_view;
    QtTimerHost m_timers;
    bool m_foundAnother = false;
};

} // namespace hvx

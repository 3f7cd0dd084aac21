// Halvex5-monitor: the monitor with its window or without windows (--headless); Halvex5
// hands these modes over to it. It runs the command-line modes too (the same code as
// Halvex5), so that either program alone is a whole monitor. Builds the platform objects and
// hands them to the hosts; no behaviour here.
#include "CommandLineModes.h"
#include "core/app/CMonitorApp.h"
#include "core/common/PrintLine.h"
#include "core/config/InstallLayout.h"
#include "core/headless/MonitorCommandLine.h"
#include "core/servers/CServerControl.h"
#include "core/servers/MysqlRootPassword.h"
#include "host/HeadlessMonitorAppHost.h"
#include "host/MonitorProcessHooks.h"
#include "host/QtMonitorAppHost.h"
#include "host/SingleInstanceChannel.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/DesktopAutostart.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/SystemLocale.h"
#include "ui/common/QtFdWatchHost.h"
#include "ui/common/QtRequestRunner.h"
#include "ui/common/QtTimerHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The single-instance channel's name, the one the command line's client reaches.
QString ChannelName() {
    return QString::fromStdString(hvx::ThisMonitorChannelName());
}

// Starts this program again with `args`, in a session of its own, its output where ours
// goes: the monitor after a language change, which takes over the running servers.
bool Relaunch(hvx::PosixProcesses& processes, std::vector<std::string> args, std::string& error) {
    const std::string program = hvx::ProgramPath();
    args.insert(args.begin(), program);
    hvx::LaunchOptions options;
    options.hidden = false;
    int pid = 0;
    if (const unsigned err = processes.SpawnArgv(args, options, &pid); err != 0) {
        error = "cannot run " + program + " (error " + std::to_string(err) + ")";
        return false;
    }
    return true;
}

int RunHeadless(const hvx::MonitorCommandLine& commandLine, const QString& runtimeDir, int argc,
                char* argv[]) {
    QCoreApplication app(argc, argv);
    if (hvx::MysqlRootPasswordIsDefault(hvx::GetInstallDir()))
        std::fputs("Halvex5: MariaDB's root password is still the default one; change it with "
                   "'Halvex5 --mysql-password'\n",
                   stderr);
    // Process-wide: the system handles and the 700 ms server status poller.
    hvx::PosixServerPlatform servers;
    hvx::QtTimerHost statusTimer;
    hvx::CServerControl::StartStatusTimer(statusTimer);
    // The servers' events (their end, their readiness), watched on the same loop.
    hvx::QtFdWatchHost serverEvents;
    servers.Context().fdWatch = &serverEvents;
    hvx::CurlHttpTransport http;
    hvx::QtRequestRunner requests;
    hvx::SingleInstanceChannel channel(runtimeDir, ChannelName());
    hvx::HeadlessMonitorAppHost host(
        {servers.Context(), servers.Shell(), servers.Processes(), servers.Network(), http, requests,
         servers.Handles().HasServiceManager(), hvx::ProgramPath(), hvx::SystemLocale(),
         !commandLine.noAutoStart,
         [&servers](std::string& error) {
             return Relaunch(servers.Processes(), {"--headless", "--no-autostart"}, error);
         }},
        channel);
    hvx::CMonitorApp monitor;
    const int code = monitor.Run(host);
    return host.FoundAnother() ? hvx::kExitNotReached : code;
}

int RunWindow(const hvx::MonitorCommandLine& commandLine, const QString& runtimeDir, char* argv0) {
    // Qt sees the program name and the toolkit's own options only.
    static std::vector<std::string> qtArgs;
    static std::vector<char*> qtArgv;
    qtArgs.assign({argv0});
    qtArgs.insert(qtArgs.end(), commandLine.toolkitArgs.begin(), commandLine.toolkitArgs.end());
    for (auto& a : qtArgs)
        qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    static int qtArgc = int(qtArgs.size());
    QApplication app(qtArgc, qtArgv.data());

    // Process-wide: the system handles and the 700 ms server status poller.
    hvx::PosixServerPlatform servers;
    hvx::QtTimerHost statusTimer;
    hvx::CServerControl::StartStatusTimer(statusTimer);
    // The servers' events (their end, their readiness), watched on the same loop.
    hvx::QtFdWatchHost serverEvents;
    servers.Context().fdWatch = &serverEvents;
    hvx::CurlHttpTransport http;
    hvx::SingleInstanceChannel channel(runtimeDir, ChannelName());
    hvx::DesktopAutostart autostart;
    std::unique_ptr<hvx::MonitorProcessHooks> hooks;
    const std::string programPath = hvx::ProgramPath();

    hvx::QtMonitorWiring wiring{[] { return hvx::ProgramPath(); },
                                [] { return hvx::SystemLocale(); },
                                servers.Context(),
                                servers.Shell(),
                                servers.Processes(),
                                servers.Network(),
                                http,
                                &autostart,
                                &channel,
                                {}};
    wiring.autoStartServers = !commandLine.noAutoStart;
    wiring.relaunch = [&servers, &commandLine](std::string& error) {
        std::vector<std::string> args = commandLine.toolkitArgs;
        args.push_back("--no-autostart");
        return Relaunch(servers.Processes(), std::move(args), error);
    };
    wiring.onController = [&](hvx::CMonitorController& controller, hvx::CServerControl& apache,
                              hvx::CServerControl& mysql, bool ready) {
        if (!ready) {
            hooks.reset();
            return;
        }
        hooks = std::make_unique<hvx::MonitorProcessHooks>(
            controller, apache, mysql, channel, hvx::InstallDirFromProgramPath(programPath), false,
            hvx::PrintNote);
    };
    hvx::QtMonitorAppHost host(std::move(wiring));
    hvx::CMonitorApp monitor;
    return monitor.Run(host);
}

} // namespace

int main(int argc, char* argv[]) {
    const hvx::MonitorCommandLine commandLine =
        hvx::ParseMonitorCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    std::string runtime;
    if (const auto code = hvx::RunCommandLineMode(commandLine, runtime))
        return *code;
    const QString runtimeDir = QString::fromStdString(runtime);
    if (commandLine.mode == hvx::MonitorRunMode::Headless)
        return RunHeadless(commandLine, runtimeDir, argc, argv);
    return RunWindow(commandLine, runtimeDir, argv[0]);
}

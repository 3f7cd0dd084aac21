// Halvex5: the monitor with its window, the monitor without windows (--headless), the
// command line that talks to the running monitor (--status, --start, --stop, --restart),
// or the change of MariaDB's root password (--mysql-password). Builds the platform objects
// and hands them to the hosts; no behaviour here.
#include "core/app/CMonitorApp.h"
#include "core/config/InstallLayout.h"
#include "core/headless/MonitorChannelName.h"
#include "core/headless/MonitorClient.h"
#include "core/headless/MonitorCommandLine.h"
#include "core/headless/UpdateCommand.h"
#include "core/net/CVersionCheck.h"
#include "core/servers/CServerControl.h"
#include "core/servers/MysqlRootPassword.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/CurrentUser.h"
#include "platform/posix/DesktopAutostart.h"
#include "platform/posix/HeadlessLauncher.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PrivateRuntimeDir.h"
#include "platform/posix/SecretInput.h"
#include "platform/posix/SystemLocale.h"
#include "ui/app/HeadlessMonitorAppHost.h"
#include "ui/app/LocalMonitorClientHost.h"
#include "ui/app/MonitorProcessHooks.h"
#include "ui/app/QtMonitorAppHost.h"
#include "ui/app/SingleInstanceChannel.h"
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

// The name the single-instance channel's files carry in the runtime folder: one monitor
// per user and install directory. The program's path comes from /proc/self/exe, so the
// directory is its real path however the program was called.
QString ChannelName() {
    return QString::fromStdString(hvx::MonitorChannelName(
        hvx::CurrentUserId(), hvx::InstallDirFromProgramPath(hvx::ProgramPath())));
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

int RunClient(const hvx::MonitorCommandLine& commandLine, const QString& runtimeDir, int argc,
              char* argv[]) {
    QCoreApplication app(argc, argv);
    hvx::PosixProcesses processes;
    hvx::SingleInstanceChannel channel(runtimeDir, ChannelName());
    hvx::LocalMonitorClientHost host(channel.SocketPath(), [&](std::string& logPath,
                                                               std::string& error) {
        // The log goes beside the program, or to the runtime folder when the install
        // directory is closed to this user.
        const std::string program = hvx::ProgramPath();
        return hvx::LaunchHeadlessMonitor(processes, program,
                                          {hvx::InstallDirFromProgramPath(program) + "Halvex5.log",
                                           runtimeDir.toStdString() + "/Halvex5.log"},
                                          logPath, error);
    });
    return hvx::MonitorClient(host).Run(commandLine);
}

int RunUpdate(const hvx::MonitorCommandLine& commandLine, const QString& runtimeDir, int argc,
              char* argv[]) {
    QCoreApplication app(argc, argv);
    hvx::PosixProcesses processes;
    hvx::CurlHttpTransport http;
    hvx::SingleInstanceChannel channel(runtimeDir, ChannelName());
    hvx::LocalMonitorClientHost monitor(channel.SocketPath(), nullptr);
    const std::string installDir = hvx::InstallDirFromProgramPath(hvx::ProgramPath());
    hvx::InstallUpdateHost host(installDir, http, monitor, processes);
    return hvx::RunUpdateCommand(commandLine, hvx::CVersionCheck::ReadLocalVersion(installDir),
                                 host);
}

// --mysql-password: the new password from standard input, never from the command line.
int RunMysqlPassword() {
    std::string wanted;
    if (!hvx::ReadSecretLine("New MySQL root password: ", wanted) || wanted.empty()) {
        std::fputs("Halvex5: no new password was given on standard input\n", stderr);
        return hvx::kExitNotReached;
    }
    hvx::PosixProcesses processes;
    std::string error;
    if (!hvx::ChangeMysqlRootPassword(processes, hvx::GetInstallDir(), wanted, error)) {
        std::fprintf(stderr, "Halvex5: the MySQL root password was not changed: %s\n",
                     error.c_str());
        return hvx::kExitNotReached;
    }
    std::fputs("The MySQL root password was changed on the server and stored.\n", stdout);
    return hvx::kExitDone;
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
            [](std::string_view note) {
                std::fprintf(stderr, "Halvex5: %.*s\n", int(note.size()), note.data());
            });
    };
    hvx::QtMonitorAppHost host(std::move(wiring));
    hvx::CMonitorApp monitor;
    return monitor.Run(host);
}

} // namespace

int main(int argc, char* argv[]) {
    const hvx::MonitorCommandLine commandLine =
        hvx::ParseMonitorCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (commandLine.mode) {
    case hvx::MonitorRunMode::Invalid:
        std::fprintf(stderr, "Halvex5: %s\nTry 'Halvex5 --help' for more information.\n",
                     commandLine.error.c_str());
        return hvx::kExitUsage;
    case hvx::MonitorRunMode::Help:
        std::fputs(hvx::MonitorUsageText("Halvex5").c_str(), stdout);
        return hvx::kExitDone;
    case hvx::MonitorRunMode::Version:
        std::fputs(hvx::MonitorVersionText().c_str(), stdout);
        return hvx::kExitDone;
    default:
        break;
    }

    // Every file the monitor writes (Halvex5.ini, the servers' configuration) is replaced
    // under a lock, flushed to the disk and with its permissions from the first byte.
    static hvx::PosixFileReplacer fileReplacer(hvx::PosixFileReplacer::kInteractiveLockWaitMs);
    hvx::SetFileReplacer(&fileReplacer);
    if (commandLine.mode == hvx::MonitorRunMode::MysqlPassword)
        return RunMysqlPassword();

    // Before Qt starts: a private runtime folder for the channel (and for Qt, which would
    // otherwise warn that XDG_RUNTIME_DIR is not set).
    // Without one, another user could hold the channel's name: refused, with the reason.
    std::string runtimeError;
    const QString runtimeDir = QString::fromStdString(hvx::EnsurePrivateRuntimeDir(&runtimeError));
    if (runtimeDir.isEmpty()) {
        std::fprintf(stderr, "Halvex5: %s\n", runtimeError.c_str());
        return hvx::kExitNotReached;
    }
    if (commandLine.IsClient())
        return RunClient(commandLine, runtimeDir, argc, argv);
    if (commandLine.mode == hvx::MonitorRunMode::Update)
        return RunUpdate(commandLine, runtimeDir, argc, argv);
    if (commandLine.mode == hvx::MonitorRunMode::Headless)
        return RunHeadless(commandLine, runtimeDir, argc, argv);
    return RunWindow(commandLine, runtimeDir, argv[0]);
}

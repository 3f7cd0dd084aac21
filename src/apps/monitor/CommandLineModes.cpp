#include "CommandLineModes.h"

#include "core/config/InstallLayout.h"
#include "core/headless/MonitorChannelName.h"
#include "core/headless/MonitorClient.h"
#include "core/headless/UpdateCommand.h"
#include "core/net/CVersionCheck.h"
#include "core/servers/MysqlRootPassword.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/CurrentUser.h"
#include "platform/posix/HeadlessLauncher.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixMonitorClientHost.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PrivateRuntimeDir.h"
#include "platform/posix/SecretInput.h"

#include <cstdio>

namespace hvx {

namespace {

// The running monitor's socket.
std::string MonitorSocketPath(const std::string& runtimeDir) {
    return runtimeDir + "/" + ThisMonitorChannelName() + ".socket";
}

int RunClient(const MonitorCommandLine& commandLine, const std::string& runtimeDir) {
    PosixProcesses processes;
    PosixMonitorClientHost host(
        MonitorSocketPath(runtimeDir), [&](std::string& logPath, std::string& error) {
            // The log goes beside the program, or to the runtime folder when the install
            // directory is closed to this user.
            const std::string program = ProgramPath();
            return LaunchHeadlessMonitor(
                processes, program,
                {InstallDirFromProgramPath(program) + "Halvex5.log", runtimeDir + "/Halvex5.log"},
                logPath, error);
        });
    return MonitorClient(host).Run(commandLine);
}

int RunUpdate(const MonitorCommandLine& commandLine, const std::string& runtimeDir) {
    PosixProcesses processes;
    CurlHttpTransport http;
    PosixMonitorClientHost monitor(MonitorSocketPath(runtimeDir), nullptr);
    const std::string installDir = InstallDirFromProgramPath(ProgramPath());
    InstallUpdateHost host(installDir, http, monitor, processes);
    return RunUpdateCommand(commandLine, CVersionCheck::ReadLocalVersion(installDir), host);
}

// --mysql-password: the new password from standard input, never from the command line.
int RunMysqlPassword() {
    std::string wanted;
    if (!ReadSecretLine("New MySQL root password: ", wanted) || wanted.empty()) {
        std::fputs("Halvex5: no new password was given on standard input\n", stderr);
        return kExitNotReached;
    }
    PosixProcesses processes;
    std::string error;
    if (!ChangeMysqlRootPassword(processes, GetInstallDir(), wanted, error)) {
        std::fprintf(stderr, "Halvex5: the MySQL root password was not changed: %s\n",
                     error.c_str());
        return kExitNotReached;
    }
    std::fputs("The MySQL root password was changed on the server and stored.\n", stdout);
    return kExitDone;
}

} // namespace

std::optional<int> RunCommandLineMode(const MonitorCommandLine& commandLine,
                                      std::string& runtimeDir) {
    switch (commandLine.mode) {
    case MonitorRunMode::Invalid:
        std::fprintf(stderr, "Halvex5: %s\nTry 'Halvex5 --help' for more information.\n",
                     commandLine.error.c_str());
        return kExitUsage;
    case MonitorRunMode::Help:
        std::fputs(MonitorUsageText("Halvex5").c_str(), stdout);
        return kExitDone;
    case MonitorRunMode::Version:
        std::fputs(MonitorVersionText().c_str(), stdout);
        return kExitDone;
    default:
        break;
    }

    // Every file the monitor writes (Halvex5.ini, the servers' configuration) is replaced
    // under a lock, flushed to the disk and with its permissions from the first byte.
    static PosixFileReplacer fileReplacer(PosixFileReplacer::kInteractiveLockWaitMs);
    SetFileReplacer(&fileReplacer);
    if (commandLine.mode == MonitorRunMode::MysqlPassword)
        return RunMysqlPassword();

    // A private runtime folder for the channel (and for the toolkit, which would otherwise
    // warn that XDG_RUNTIME_DIR is not set). Without one, another user could hold the
    // channel's name: refused, with the reason.
    std::string runtimeError;
    runtimeDir = EnsurePrivateRuntimeDir(&runtimeError);
    if (runtimeDir.empty()) {
        std::fprintf(stderr, "Halvex5: %s\n", runtimeError.c_str());
        return kExitNotReached;
    }
    if (commandLine.IsClient())
        return RunClient(commandLine, runtimeDir);
    if (commandLine.mode == MonitorRunMode::Update)
        return RunUpdate(commandLine, runtimeDir);
    return std::nullopt;
}

std::string ThisMonitorChannelName() {
    return MonitorChannelName(CurrentUserId(), InstallDirFromProgramPath(ProgramPath()));
}

} // namespace hvx

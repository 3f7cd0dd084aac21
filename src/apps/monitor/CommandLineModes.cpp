#include "CommandLineModes.h"

#include "core/config/InstallLayout.h"
#include "core/headless/MonitorChannelName.h"
#include "core/headless/MonitorClient.h"
#include "core/headless/UpdateCommand.h"
#include "core/https/HttpsConfig.h"
#include "core/https/LocalAuthorityTrust.h"
#include "core/net/CVersionCheck.h"
#include "core/servers/MysqlRootPassword.h"
#include "core/sites/SiteList.h"
#include "platform/posix/CertutilTrustStore.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/CurrentUser.h"
#include "platform/posix/HeadlessLauncher.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/LocalAuthorityFolder.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixMonitorClientHost.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PrivateRuntimeDir.h"
#include "platform/posix/SecretInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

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
    const int code = MonitorClient(host).Run(commandLine);
    // While this install directory serves HTTPS: where its authority is trusted.
    if (commandLine.mode == MonitorRunMode::Status &&
        !HttpsHomeAddress(InstallDirFromProgramPath(ProgramPath())).empty()) {
        const std::string authority = LocalAuthorityFolder() + "/ca.pem";
        if (::access(authority.c_str(), R_OK) != 0) {
            std::printf("local authority: not made yet (Apache makes it at its start)\n");
        } else {
            CertutilTrustStore store(authority, "");
            const std::vector<TrustTarget> targets =
                CertutilTrustStore::TargetsOf(CertutilTrustStore::HomeFolder());
            for (const std::string& line : LocalAuthorityTrust(store).Status(targets).lines)
                std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
    return code;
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

// --sites: worked out from the install directory itself; no monitor needs to run.
int RunSites() {
    const std::string installDir = GetInstallDir();
    const SiteList list = ScanSites(FormatPath(fmt::kHtdocsDir, installDir));
    std::fputs(SiteListText(list, SitesPort(installDir)).c_str(), stdout);
    for (const SkippedFolder& skipped : list.skipped)
        std::fprintf(stderr, "Halvex5: the folder '%s' of htdocs/ is not served: %s\n",
                     skipped.entry.c_str(), skipped.reason.c_str());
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
    case MonitorRunMode::Sites:
        return RunSites();
    default:
        break;
    }

    // Every file the monitor writes (Halvex5.ini, the servers' configuration) is replaced
    // under a lock, flushed to the disk and with its permissions from the first byte.
    static PosixFileReplacer fileReplacer(PosixFileReplacer::kInteractiveLockWaitMs);
    SetFileReplacer(&fileReplacer);
    if (commandLine.mode == MonitorRunMode::MysqlPassword)
        return RunMysqlPassword();
    if (commandLine.mode == MonitorRunMode::Trust) {
        // Handed to the program beside this one that alone loads OpenSSL.
        std::string program = ProgramPath();
        program = program.substr(0, program.rfind('/') + 1) + "Halvex5-trust";
        std::vector<std::string> args{program, "--trust"};
        if (commandLine.remove)
            args.push_back("--remove");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        std::fprintf(stderr, "Halvex5: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
        return kExitNotReached;
    }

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

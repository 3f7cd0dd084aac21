// Server/MySQL/bin/mysqld-nt, mysqld, mysqld-max-nt: the MySQL server programs the
// monitor's command lines name, running Debian's mariadbd with the install's my.cnf.
//
//   mysqld [--defaults-file=F] [--standalone] [OPTIONS]   mariadbd in the foreground, unless
//                                                          a server of the same my.cnf, data
//                                                          directory or port runs already
//   mysqld --install NAME [--defaults-file=F]              a systemd user service
//   mysqld --remove NAME
//
// Options of the old Windows servers are translated or dropped with a note on stderr,
// never a refusal to start; words that are no options are dropped the same way.
#include "AdapterSupport.h"

#include "core/servers/OwnServerProcesses.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServiceManager.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace hvx;
using namespace hvx::adapter;

namespace {

const char* kWho = "mysqld";
constexpr std::size_t kSocketPathLimit = 100;

std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Translates one option; empty when it is dropped.
std::vector<std::string> Translate(const std::string& arg) {
    if (arg == "--standalone") {
        Note(kWho, "--standalone is not needed here: dropped");
        return {};
    }
    if (arg == "--skip-bdb" || StartsWith(arg, "--bdb")) {
        Note(kWho, arg + ": this server has no BDB engine: dropped");
        return {};
    }
    if (arg == "--skip-innodb" || arg == "--innodb=OFF" || arg == "--innodb=off") {
        Note(kWho, arg + ": the data directory's system tables need InnoDB: dropped");
        return {};
    }
    if (arg.empty() || arg[0] != '-') {
        Note(kWho, "'" + arg + "' is not an option: dropped");
        return {};
    }
    return {arg};
}

// Why a server of this configuration must not start now: one of the same my.cnf or data
// directory runs already (a second one would fight it over the data files), or its port
// is taken. Empty when it may start.
std::string WhyNotStart(const std::string& defaultsFile, IniSections& ini) {
    PosixProcesses processes;
    std::vector<ProcessEntry> list;
    if (processes.ListProcesses(list)) {
        for (const auto& e : list) {
            if (e.processId != getpid() && e.processId != getppid() &&
                IsMysqlServerProcess(e, defaultsFile, SelfDir() + "/"))
                return "a server of " + defaultsFile + " runs already (pid " +
                       std::to_string(e.processId) + ")";
        }
    }
    const std::string pidFile = Unquote(ini["mysqld"]["pid_file"]);
    if (!pidFile.empty()) {
        std::ifstream in(pidFile);
        long pid = 0;
        // A server killed outright may linger as a zombie under that number: not running.
        if (in >> pid && pid > 0 && pid < 0x3fffffff && pid != getpid() &&
            processes.IsProcessAlive(static_cast<int>(pid))) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind("mariadbd", 0) == 0 || name.rfind("mysqld", 0) == 0)
                return "a server on this data directory runs already (pid " + std::to_string(pid) +
                       ", " + pidFile + ")";
        }
    }
    const std::string port = ini["mysqld"]["port"];
    std::string address = ini["mysqld"]["bind_address"];
    if (address == "*" || address == "0.0.0.0" || address == "::")
        address.clear();
    if (!port.empty() && ini["mysqld"].count("skip_networking") == 0) {
        PosixHostNetwork network(address);
        if (network.ProbePort(std::atoi(port.c_str())) == PortStatus::InUse)
            return "port " + port + " is in use by another program";
    }
    return {};
}

int Install(const std::string& name, const std::string& defaultsFile) {
    std::string error;
    const std::string self = PosixServiceManager::QuoteForUnit(ProgramPath());
    const std::string start =
        self + " " + PosixServiceManager::QuoteForUnit("--defaults-file=" + defaultsFile);
    if (!PosixServiceManager::InstallUnit(name, "Halvex MariaDB server (" + name + ")", start, "",
                                          ParentDir(defaultsFile), &error)) {
        Note(kWho, "cannot install the service " + name + ": " + error);
        return 1;
    }
    std::cerr << "Service successfully installed.\n";
    return 0;
}

int Remove(const std::string& name) {
    std::string error;
    if (!PosixServiceManager::RemoveUnit(name, &error)) {
        Note(kWho, "cannot remove the service " + name + ": " + error);
        return 1;
    }
    std::cerr << "Service successfully removed.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    AddSystemProgramFolders();
    std::string defaultsFile = ParentDir(SelfDir()) + "/my.cnf";
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (StartsWith(a, "--defaults-file="))
            defaultsFile = Unquote(a.substr(16));
    }
    if (!args.empty() &&
        (args[0] == "--install" || args[0] == "--install-manual" || args[0] == "--remove")) {
        const std::string name =
            args.size() > 1 && !StartsWith(args[1], "--") ? args[1] : std::string("MySQL");
        return args[0] == "--remove" ? Remove(name) : Install(name, defaultsFile);
    }
    if (!IsReadableFile(defaultsFile)) {
        // No my.cnf, so no log of the server's own either: next to where it should be.
        SetNoteLog(ParentDir(defaultsFile) + "/mysqld-start.log");
        Note(kWho, "cannot read the configuration file " + defaultsFile);
        return 1;
    }
    {
        IniSections options;
        ReadOptionFile(defaultsFile, options);
        const std::string log = options["mysqld"]["log_error"];
        if (!log.empty() && log[0] == '/')
            SetNoteLog(log);
    }
    std::vector<std::string> run{"mariadbd", "--defaults-file=" + defaultsFile};
    bool hasUser = false;
    bool hasSocket = false;
    for (const auto& a : args) {
        if (StartsWith(a, "--defaults-file="))
            continue;
        for (auto& t : Translate(a)) {
            hasUser = hasUser || StartsWith(t, "--user=");
            hasSocket = hasSocket || StartsWith(t, "--socket=");
            run.push_back(std::move(t));
        }
    }
    // Unix socket paths are limited to about 107 bytes: a deep install directory gets a
    // short one of its own in /tmp (clients of this install connect by TCP anyway).
    IniSections ini;
    ReadOptionFile(defaultsFile, ini);
    const std::string socket = ini["mysqld"]["socket"];
    if (!hasSocket && socket.size() > kSocketPathLimit) {
        std::ostringstream shortPath;
        shortPath << "/tmp/halvex-" << std::hex << std::hash<std::string>{}(defaultsFile)
                  << ".sock";
        Note(kWho, "socket path too long for the system; using " + shortPath.str());
        run.push_back("--socket=" + shortPath.str());
    }
    if (IsRoot() && !hasUser)
        run.push_back("--user=root");
    const std::string refusal = WhyNotStart(defaultsFile, ini);
    if (!refusal.empty()) {
        Note(kWho, "not started: " + refusal);
        return 1;
    }
    return Exec(run);
}

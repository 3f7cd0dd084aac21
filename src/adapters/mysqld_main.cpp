// Server/MySQL/bin/mysqld-nt, mysqld, mysqld-max-nt: the MySQL server programs the
// monitor's command lines name, running Debian's mariadbd with the install's my.cnf.
//
//   mysqld [--defaults-file=F] [--standalone] [OPTIONS]   mariadbd in the foreground
//   mysqld --install NAME [--defaults-file=F]              a systemd user service
//   mysqld --remove NAME
//
// Options of the old Windows servers are translated or dropped with a note on stderr,
// never a refusal to start; words that are no options are dropped the same way.
#include "AdapterSupport.h"

#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixServiceManager.h"

#include <functional>
#include <iostream>
#include <sstream>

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
    return Exec(run);
}

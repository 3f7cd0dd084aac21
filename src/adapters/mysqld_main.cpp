// Server/MySQL/bin/mysqld-nt, mysqld, mysqld-max-nt: the MySQL server programs the
// monitor's command lines name, running Debian's mariadbd with the install's my.cnf.
//
//   mysqld [--defaults-file=F] [--standalone] [OPTIONS]   mariadbd in the foreground, unless
//                                                          a server of the same my.cnf, data
//                                                          directory or port runs already
//   mysqld --install NAME [--defaults-file=F]              a systemd user service
//   mysqld --remove NAME
//
// A NOTIFY_SOCKET it is given goes to mariadbd only, which says there when it is ready.
//
// Options of the old Windows servers are translated or dropped with a note on stderr,
// never a refusal to start; words that are no options are dropped the same way.
//
// Started by root, mariadbd runs as the install directory's owner, or as Debian's "mysql"
// when root owns the directory, never as root; the data directory is given to that
// account. INTO OUTFILE, LOAD DATA and LOAD_FILE reach only Server/MySQL/files, and
// temporary files go to Server/MySQL/tmp: both private to the server's account.
#include "AdapterSupport.h"

#include "core/common/Fnv1a64.h"

#include "core/servers/OwnServerProcesses.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServiceManager.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace hvx;
using namespace hvx::adapter;

namespace {

const char* kWho = "mysqld";
// The longest socket path used as it is (the system takes 107 bytes; a margin for names
// the server puts beside it).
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

// A folder in /tmp for the socket that only the server's account can write: the first of
// a few names, derived from the configuration, that is free or already the account's own;
// when another user has taken them all, one of a random name.
std::string PrivateSocketFolder(const std::string& defaultsFile, const Account& account,
                                std::string& error) {
    std::ostringstream base; // the same name on every start
    base << "/tmp/halvex-mysql-" << account.uid << "-" << std::hex << Fnv1a64(defaultsFile);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::string folder =
            attempt == 0 ? base.str() : base.str() + "." + std::to_string(attempt);
        std::string why;
        if (EnsurePrivateFolder(folder, account.uid, account.gid, false, why))
            return folder;
        error = why;
    }
    // Every such name taken by someone else: a name nobody can guess, made here.
    std::string random = base.str() + ".XXXXXX";
    if (::mkdtemp(random.data()) != nullptr &&
        EnsurePrivateFolder(random, account.uid, account.gid, true, error))
        return random;
    return {};
}

// Whether `path` lies below the install directory: only such folders are made, given
// away or closed here (a configuration may name /tmp or a system folder).
bool InsideInstallDir(const std::string& path, const std::string& installDir) {
    if (path.empty() || path[0] != '/')
        return false;
    // Both as the system resolves them: a configuration may name the directory through a
    // link, the program's own path never does.
    std::error_code ec;
    const std::string real = std::filesystem::weakly_canonical(path, ec).string();
    const std::string dir = std::filesystem::weakly_canonical(installDir, ec).string();
    return !ec && real.size() > dir.size() + 1 && real.rfind(dir + "/", 0) == 0;
}

// The folders the server writes, made and given to its account: the data directory (all
// of it, when root made it), its temporary folder and its file folder, private to it.
// Folders outside the install directory are left as the configuration's author made them.
bool PrepareFolders(const Account& account, const std::string& installDir, std::string dataDir,
                    std::string tmpDir, std::string filesDir, std::string logFile) {
    for (std::string* path : {&dataDir, &tmpDir, &filesDir, &logFile}) {
        if (!InsideInstallDir(*path, installDir))
            path->clear();
    }
    if (IsRoot() && !dataDir.empty()) {
        // The data directory itself is given to the account below.
        const std::string closed = FolderClosedTo(ParentDir(dataDir), account);
        if (!closed.empty()) {
            Note(kWho, "not started: the server runs as " + account.name +
                           ", who cannot pass the folder " + closed +
                           " on the way to its data directory; open it (chmod o+x " + closed +
                           ") or move the install directory");
            return false;
        }
        std::string error;
        const long changed = GiveTree(dataDir, account.uid, account.gid, error);
        if (changed < 0) {
            Note(kWho, "not started: " + error);
            return false;
        }
        if (changed > 0)
            Note(kWho, "gave the data directory " + dataDir + " to " + account.name +
                           ", the account the server runs as");
    }
    for (const std::string& folder : {dataDir, tmpDir, filesDir}) {
        std::string error;
        if (!folder.empty() &&
            !EnsurePrivateFolder(folder, account.uid, account.gid, true, error)) {
            Note(kWho, "not started: " + error);
            return false;
        }
    }
    // A log of its own outside the data directory, made by root's notes above.
    struct stat st {};
    if (IsRoot() && !logFile.empty() && ::lstat(logFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid != account.uid)
        if (::lchown(logFile.c_str(), account.uid, account.gid) != 0)
            Note(kWho, "cannot give the log " + logFile + " to " + account.name + ": " +
                           std::strerror(errno));
    return true;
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
    // The monitor's readiness socket is for the server program alone: nothing else this
    // program runs (the service manager, for --install) may speak on it.
    const char* notifyValue = std::getenv("NOTIFY_SOCKET");
    const std::string notifySocket = notifyValue ? notifyValue : "";
    ::unsetenv("NOTIFY_SOCKET");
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
    std::string userOption;
    std::string socketOption;
    std::string tmpdirOption;
    std::string filePrivOption;
    for (const auto& a : args) {
        if (StartsWith(a, "--defaults-file="))
            continue;
        for (auto& t : Translate(a)) {
            if (StartsWith(t, "--user=")) {
                userOption = Unquote(t.substr(7)); // decided on below
                continue;
            }
            if (StartsWith(t, "--socket="))
                socketOption = Unquote(t.substr(9));
            if (StartsWith(t, "--tmpdir="))
                tmpdirOption = Unquote(t.substr(9));
            if (StartsWith(t, "--secure-file-priv=") || StartsWith(t, "--secure_file_priv="))
                filePrivOption = Unquote(t.substr(19));
            run.push_back(std::move(t));
        }
    }
    IniSections ini;
    ReadOptionFile(defaultsFile, ini);
    auto& server = ini["mysqld"];
    const std::string installDir = ParentDir(ParentDir(ParentDir(SelfDir())));
    const std::string mysqlDir = ParentDir(SelfDir());

    // The account the server runs as: this user; started by root, never root itself but
    // the owner of the install directory, or Debian's "mysql" for a directory root owns
    // (a server running as root would write root's files wherever a client asks it to).
    Account account;
    if (IsRoot()) {
        std::optional<Account> chosen;
        if (!userOption.empty()) {
            chosen = AccountByName(userOption);
            if (chosen && chosen->uid == 0) {
                Note(kWho, "--user=" + userOption + ": the server does not run as root: dropped");
                chosen.reset();
            } else if (!chosen) {
                Note(kWho, "not started: --user=" + userOption + " names no account here");
                return 1;
            }
        }
        if (!chosen)
            chosen = NonRootOwner(installDir);
        if (!chosen)
            chosen = AccountByName("mysql");
        if (!chosen) {
            Note(kWho, "not started: there is no account \"mysql\" to run the server as, and "
                       "it must not run as root (install Debian's mariadb-server, which makes "
                       "it, or give the install directory to a user)");
            return 1;
        }
        account = *chosen;
        run.push_back("--user=" + account.name);
    } else {
        account.uid = geteuid();
        account.gid = getegid();
        if (auto self = AccountById(account.uid))
            account = *self;
        if (!userOption.empty())
            Note(kWho, "--user=" + userOption + ": only root can switch users: dropped");
    }

    const std::string dataDir =
        server["datadir"].empty() ? mysqlDir + "/data" : Unquote(server["datadir"]);

    // Temporary tables go to a folder of the server's own; older configurations named the
    // PHP sessions folder, which belongs to Apache's account.
    std::string tmpDir = tmpdirOption.empty() ? Unquote(server["tmpdir"]) : tmpdirOption;
    if (tmpdirOption.empty() && (tmpDir.empty() || tmpDir == installDir + "/phptemp" ||
                                 tmpDir == installDir + "/phptemp/")) {
        tmpDir = mysqlDir + "/tmp";
        run.push_back("--tmpdir=" + tmpDir);
    }
    // INTO OUTFILE, LOAD DATA and LOAD_FILE reach one private folder of the install
    // directory only (not served by Apache), unless the configuration names another.
    std::string filesDir = filePrivOption;
    if (filesDir.empty() && server.count("secure_file_priv"))
        filesDir = Unquote(server["secure_file_priv"]);
    else if (filesDir.empty()) {
        filesDir = mysqlDir + "/files";
        run.push_back("--secure-file-priv=" + filesDir);
    }

    // Unix socket paths are limited to 107 bytes: a deep install directory gets a short
    // one in a folder of the server's own in /tmp (clients of this install connect by TCP
    // anyway). A name someone else took first is passed over, never used.
    std::string socket = socketOption.empty() ? Unquote(server["socket"]) : socketOption;
    // A socket in the install directory or in the folder below is this server's own; one
    // the configuration puts elsewhere may be another server's.
    bool ownSocket = InsideInstallDir(socket, installDir);
    if (socketOption.empty() && socket.size() > kSocketPathLimit) {
        std::string error;
        const std::string folder = PrivateSocketFolder(defaultsFile, account, error);
        if (folder.empty()) {
            Note(kWho, "not started: no private folder for the server's socket: " + error);
            return 1;
        }
        socket = folder + "/mysql.sock";
        ownSocket = true;
        Note(kWho, "socket path too long for the system; using " + socket);
        run.push_back("--socket=" + socket);
    }

    const std::string refusal = WhyNotStart(defaultsFile, ini);
    if (!refusal.empty()) {
        Note(kWho, "not started: " + refusal);
        return 1;
    }
    if (!PrepareFolders(account, installDir, dataDir, tmpDir, filesDir,
                        Unquote(server["log_error"])))
        return 1;
    // No server of this configuration runs (checked above): a socket left by one that was
    // killed is ours to replace.
    struct stat st {};
    if (ownSocket && ::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        (st.st_uid == account.uid || st.st_uid == geteuid()))
        ::unlink(socket.c_str());
    if (!notifySocket.empty())
        ::setenv("NOTIFY_SOCKET", notifySocket.c_str(), 1);
    return Exec(run);
}

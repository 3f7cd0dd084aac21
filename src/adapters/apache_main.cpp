// Server/Apache/Apache: the Apache program the monitor's command lines name, running
// Debian's apache2 on the install directory's conf/httpd.conf.
//
//   Apache -k start            apache2 in the foreground, watched by this process: it ends
//                              with Apache, takes the rest of that Apache (its process
//                              group) with it, and takes Apache with it when it is killed
//   Apache -k shutdown|stop    stops the running server (SIGTERM, waits up to 10 s)
//   Apache -k restart          syntax test, then a graceful restart of the running server;
//                              exit 3 when the test fails (the server is left as it is)
//   Apache -k install -n NAME  adds NAME as a systemd user service, enabled
//   Apache -k uninstall -n NAME
//   Apache -t                  syntax test; the verdict on stderr ("Syntax OK")
#include "AdapterSupport.h"
#include "ApacheHttps.h"
#include "CertificateRenewer.h"

#include "core/servers/ApachePidFile.h"
#include "core/servers/ApachePortRule.h"
#include "core/servers/OwnServerProcesses.h"
#include "platform/posix/InstallDir.h"
#include "platform/posix/PosixCommandRunner.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServiceManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace hvx;
using namespace hvx::adapter;

namespace {

const char* kWho = "Apache";
// "-k restart" found the configuration broken (any other failure exits with 1).
constexpr int kExitRestartRefused = 3;
constexpr const char* kApacheBinary = "apache2";

struct Setup {
    std::string baseDir; // Server/Apache
    std::string conf;    // absolute httpd.conf
};

// The port of the Port line by the monitor's rule: -1 without such a line.
int ConfiguredPort(const std::string& conf) {
    std::ifstream in(conf);
    return ReadApachePort(in, -1);
}

std::string PidFilePath(const Setup& s) {
    std::ifstream in(s.conf);
    return ApachePidFilePath(in, s.baseDir);
}

// The running Apache of this install: its master's pid, or 0.
pid_t RunningPid(const Setup& s) {
    std::ifstream in(PidFilePath(s));
    long pid = 0;
    if (!(in >> pid) || pid <= 0 || pid > 0x3fffffff)
        return 0;
    // A main process killed outright leaves its pid file behind, and may stay a zombie
    // for a while; its number may even belong to another program by now.
    PosixProcesses processes;
    if (!processes.IsProcessAlive(static_cast<int>(pid)))
        return 0;
    ProcessEntry entry;
    entry.processId = static_cast<int>(pid);
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, entry.exeName);
    std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(cmd, arg, '\0'))
        entry.arguments.push_back(arg);
    if (!IsApacheProcess(entry, s.baseDir))
        return 0; // a stale pid file naming some other process
    return static_cast<pid_t>(pid);
}

// Until the process has ended with all its threads (a zombie whose worker threads are
// still ending holds its port yet).
bool WaitGone(pid_t pid, int ms) {
    PosixProcesses processes;
    for (int waited = 0; waited < ms; waited += 20) {
        if (!processes.IsProcessAlive(static_cast<int>(pid)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !processes.IsProcessAlive(static_cast<int>(pid));
}

// The install directory: Server/Apache is two folders below it.
std::string InstallDirOf(const Setup& s) {
    return ParentDir(ParentDir(s.baseDir));
}

// Started by root, Apache must switch to another user for its workers: the owner of the
// install directory when that is not root, else www-data (or nobody). Started by a user,
// the workers run as that user.
std::optional<Account> WorkerAccount(const Setup& s) {
    if (!IsRoot())
        return AccountById(geteuid());
    if (auto owner = NonRootOwner(InstallDirOf(s)))
        return owner;
    for (const char* candidate : {"www-data", "nobody"}) {
        if (auto account = AccountByName(candidate))
            return account;
    }
    return std::nullopt;
}

void AddUserDefines(const Setup& s, std::vector<std::string>& argv) {
    if (!IsRoot())
        return;
    const std::optional<Account> worker = WorkerAccount(s);
    if (!worker)
        return;
    argv.insert(argv.end(), {"-C", "Define HALVEX_USER " + worker->name, "-C",
                             "Define HALVEX_GROUP " + worker->group});
}

// PHP keeps its sessions (and uploads) in phptemp: a folder only the account PHP runs as
// may enter, so that no other user lists or reads the session ids. A folder of an older
// install (open to all) is closed here.
void PrivatePhpTemp(const Setup& s) {
    const std::optional<Account> worker = WorkerAccount(s);
    if (!worker)
        return;
    std::string error;
    if (!EnsurePrivateFolder(InstallDirOf(s) + "/phptemp", worker->uid, worker->gid, IsRoot(),
                             error))
        Note(kWho, "the PHP sessions folder is not private: " + error);
}

// PHP's program for FastCGI: mod_fcgid splits the program's path at blanks, so it is
// handed the real file behind Server/PHP4/cgi-bin/php-cgi (Debian's php-cgi8.2) by name.
// Without such a file, or with a blank in its real path, the configuration keeps PHP as
// a CGI program.
void AddPhpDefine(const Setup& s, std::vector<std::string>& argv) {
    const std::string link = ParentDir(s.baseDir) + "/PHP4/cgi-bin/php-cgi";
    char real[PATH_MAX];
    if (!realpath(link.c_str(), real) || access(real, X_OK) != 0)
        return;
    const std::string program = real;
    if (program.find_first_of(" \t\n\"'") != std::string::npos)
        return;
    argv.insert(argv.end(), {"-C", "Define HALVEX_PHP_CGI " + program});
}

// apache2 with the install's configuration and the port of its Port line; false (with a
// note) when the configuration is missing or its port is unusable.
bool BaseCommand(const Setup& s, std::vector<std::string>& argv) {
    if (!IsReadableFile(s.conf)) {
        Note(kWho, "cannot read the configuration file " + s.conf);
        return false;
    }
    argv = {kApacheBinary, "-d", s.baseDir, "-f", s.conf};
    const int port = ConfiguredPort(s.conf);
    if (port != -1) {
        if (port < 1 || port > 65535) {
            Note(kWho, "the Port line of " + s.conf + " holds no usable port number (1-65535)");
            return false;
        }
        argv.insert(argv.end(), {"-C", "Define HALVEX_PORT " + std::to_string(port)});
    }
    AddUserDefines(s, argv);
    AddPhpDefine(s, argv);
    return true;
}

// The Apache being watched, for the signal handlers.
volatile sig_atomic_t g_apache = 0;

void ForwardSignal(int sig) {
    if (g_apache > 0)
        kill(static_cast<pid_t>(g_apache), sig);
}

constexpr int kForwardedSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGWINCH};

// Reaps every child that has ended: the main process, and workers that lost it and came
// to us (this process is their subreaper).
void ReapEnded() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

bool GroupGone(pid_t group) {
    ReapEnded();
    return kill(-group, 0) != 0 && errno == ESRCH;
}

bool WaitGroupGone(pid_t group, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (GroupGone(group))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return GroupGone(group);
}

// Apache's main process has ended. Whatever is left of that Apache (workers that lost
// their main process keep the port and answer, and ignore a polite request to end) goes
// now, so that nothing of it outlives this process.
void EndRestOfApache(pid_t group) {
    if (GroupGone(group))
        return;
    kill(-group, SIGTERM);
    if (WaitGroupGone(group, 1500))
        return;
    Note(kWho, "processes of the ended server did not stop: killing them");
    kill(-group, SIGKILL);
    WaitGroupGone(group, 3000);
}

// Runs apache2 in its own process group as a child, and stays until it has ended; meanwhile
// its certificates are renewed when they near their end (`gracefulRestart` has Apache take
// them up).
int RunWatched(const std::vector<std::string>& argv, const std::string& logPath, const Setup& s,
               const std::function<bool(pid_t)>& gracefulRestart) {
    // Workers whose main process dies are handed to this process, which reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t forwarded;
    sigemptyset(&forwarded);
    for (int sig : kForwardedSignals)
        sigaddset(&forwarded, sig);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &forwarded, &previous);
    const pid_t self = getpid();
    // Everything the child needs is made before it exists: it shares this process's memory
    // until it runs apache2, and makes only system calls.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const char* const log = logPath.c_str();
    // vfork: the child runs at once, while this process waits until apache2 has taken its
    // place. With fork the child waited for a turn of its own first, which on a busy
    // machine held Apache's start up by many milliseconds.
    const pid_t child = vfork();
    if (child < 0) {
        Note(kWho, std::string("cannot start apache2: ") + std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        setpgid(0, 0);
        // When this process is killed, Apache ends too (gracefully, as on SIGTERM).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != self)
            _exit(1);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        // Apache tells why it could not start (a port taken since the check) on stderr,
        // before its own log is open: run hidden, nobody would read it there.
        if (!isatty(STDERR_FILENO)) {
            const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) {
                dup2(fd, STDERR_FILENO);
                if (!isatty(STDOUT_FILENO))
                    dup2(fd, STDOUT_FILENO);
                close(fd);
            }
        }
        execvp(args[0], args.data());
        char text[256];
        const int n =
            std::snprintf(text, sizeof text, "%s: cannot run: %s\n", args[0], std::strerror(errno));
        if (n > 0 && write(STDERR_FILENO, text, std::min<std::size_t>(n, sizeof text - 1)) < 0) {
            // Nowhere left to say it: the exit code does.
        }
        _exit(127);
    }
    setpgid(child, child);
    g_apache = child;
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kForwardedSignals)
        sigaction(sig, &action, nullptr);
    // Started while the forwarded signals are blocked: they keep going to this thread.
    std::optional<CertificateRenewer> renewer;
    renewer.emplace(s.baseDir, s.conf,
                    [&gracefulRestart, child] { return gracefulRestart(child); });
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            status = 0;
            break;
        }
    }
    renewer.reset();
    g_apache = 0;
    EndRestOfApache(child);
    if (WIFSIGNALED(status)) {
        Note(kWho,
             "the server's main process was ended by signal " + std::to_string(WTERMSIG(status)));
        return 128 + WTERMSIG(status);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Start(const Setup& s) {
    std::vector<std::string> argv;
    if (!BaseCommand(s, argv))
        return 1;
    ::mkdir((s.baseDir + "/logs").c_str(), 0755);
    PrivatePhpTemp(s);
    if (pid_t pid = RunningPid(s)) {
        Note(kWho, "already running (pid " + std::to_string(pid) + ")");
        return 1;
    }
    // A pid file left by a main process that was killed outright names no running
    // server of this install; Apache would take a zombie of that number for one and
    // refuse to start ("already running").
    ::unlink(PidFilePath(s).c_str());
    // HTTPS on its own port: certificates made or renewed, https.conf written.
    PrepareHttps(s.baseDir, s.conf, false);
    // One parse: Apache reads its configuration once, and a broken one ends it at once
    // with its reasons on stderr, which goes to the log. Only then is the syntax test
    // run, to say in our words why it did not start.
    std::vector<std::string> test = argv;
    test.push_back("-t");
    argv.push_back("-DFOREGROUND");
    const int code = RunWatched(argv, s.baseDir + "/logs/error.log", s, [&test](pid_t apache) {
        // A reload with a broken configuration would end Apache: tested first.
        const CommandRun run = RunCommand(test, 30000);
        if (run.exitCode != 0) {
            Note(kWho, "the configuration has errors, no restart for the renewed certificates:\n" +
                           run.output);
            return false;
        }
        return kill(apache, SIGUSR1) == 0;
    });
    if (code != 0 && code < 128) {
        const CommandRun run = RunCommand(test, 30000);
        if (run.exitCode != 0)
            Note(kWho, "not started, the configuration has errors:\n" + run.output);
    }
    return code;
}

// The processes of this install's Apache: its main process (none when it died) and the
// rest.
struct ApacheProcesses {
    pid_t main = 0;
    std::vector<pid_t> others;
};

ApacheProcesses FindApacheProcesses(const Setup& s) {
    ApacheProcesses found;
    std::vector<ProcessEntry> list;
    PosixProcesses processes;
    if (!processes.ListProcesses(list))
        return found;
    std::set<int> ours;
    std::set<int> starters;
    for (const auto& e : list) {
        if (IsApacheProcess(e, s.baseDir))
            ours.insert(e.processId);
        if (IsApacheStarter(e, s.baseDir))
            starters.insert(e.processId);
    }
    for (const auto& e : list) {
        if (!ours.count(e.processId))
            continue;
        // The main process is the one a starter (this program) runs; a worker's parent is
        // the main process, or, once that died, whoever adopted it.
        if (found.main == 0 && starters.count(e.parentId))
            found.main = e.processId;
        else
            found.others.push_back(e.processId);
    }
    return found;
}

int Shutdown(const Setup& s) {
    // A server that was just started may not have written its pid file yet.
    pid_t pid = 0;
    for (int i = 0; i < 25 && (pid = RunningPid(s)) == 0; ++i) {
        const ApacheProcesses found = FindApacheProcesses(s);
        if (found.main != 0) {
            pid = found.main; // running, without (or before) its pid file
            break;
        }
        if (!found.others.empty() && i >= 5) {
            // Only what is left of a server whose main process died: end that, and
            // return once they are gone, so that a Start right after finds the port free.
            for (pid_t p : found.others)
                kill(p, SIGKILL);
            size_t stayed = 0;
            for (pid_t p : found.others) {
                if (!WaitGone(p, 5000))
                    ++stayed;
            }
            if (stayed != 0) {
                Note(kWho, std::to_string(stayed) + " leftover processes of a server whose "
                                                    "main process had died did not end");
                return 1;
            }
            Note(kWho, "ended " + std::to_string(found.others.size()) +
                           " leftover processes of a server whose main process had died");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pid == 0) {
        Note(kWho, "no running server found (" + PidFilePath(s) + ")");
        return 1;
    }
    if (kill(pid, SIGTERM) != 0) {
        Note(kWho, "cannot stop pid " + std::to_string(pid));
        return 1;
    }
    if (!WaitGone(pid, 10000)) {
        Note(kWho, "the server did not end within 10 seconds");
        return 1;
    }
    return 0;
}

int SyntaxTest(const Setup& s, bool execIt) {
    std::vector<std::string> argv;
    if (!BaseCommand(s, argv))
        return 1;
    argv.push_back("-t");
    if (execIt)
        return Exec(argv);
    const CommandRun run = RunCommand(argv, 30000);
    std::cerr << run.output;
    return run.exitCode == 0 ? 0 : 1;
}

int Restart(const Setup& s) {
    // The running server keeps answering while certificates near their end are renewed and
    // the new ones are taken up by the graceful restart.
    if (RunningPid(s) != 0)
        PrepareHttps(s.baseDir, s.conf, true);
    if (SyntaxTest(s, false) != 0) {
        Note(kWho, "the configuration has errors: the running server was left as it is");
        return kExitRestartRefused;
    }
    const pid_t pid = RunningPid(s);
    if (pid == 0) {
        Note(kWho, "no running server to restart");
        return 1;
    }
    return kill(pid, SIGUSR1) == 0 ? 0 : 1;
}

int Install(const Setup& s, const std::string& name) {
    std::string error;
    const std::string self = PosixServiceManager::QuoteForUnit(ProgramPath());
    if (!PosixServiceManager::InstallUnit(name, "Halvex Apache HTTP Server (" + name + ")",
                                          self + " -k start", self + " -k shutdown", s.baseDir,
                                          &error)) {
        Note(kWho, "cannot install the service " + name + ": " + error);
        return 1;
    }
    std::cerr << "Installing the '" << name << "' service\nThe '" << name
              << "' service is successfully installed.\n";
    return 0;
}

int Uninstall(const std::string& name) {
    std::string error;
    if (!PosixServiceManager::RemoveUnit(name, &error)) {
        Note(kWho, "cannot remove the service " + name + ": " + error);
        return 1;
    }
    std::cerr << "The '" << name << "' service has been removed successfully.\n";
    return 0;
}

int Usage() {
    std::cerr << "usage: Apache [-k start|shutdown|stop|restart] [-k install|uninstall -n NAME]"
                 " [-t] [-f httpd.conf]\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    AddSystemProgramFolders();
    Setup s;
    s.baseDir = SelfDir();
    s.conf = s.baseDir + "/conf/httpd.conf";
    if (IsReadableFile(s.baseDir + "/logs/error.log") ||
        ::mkdir((s.baseDir + "/logs").c_str(), 0755) == 0 || errno == EEXIST)
        SetNoteLog(s.baseDir + "/logs/error.log");
    std::string command;
    std::string name = "Apache2.4";
    bool test = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-k" && i + 1 < argc) {
            command = argv[++i];
        } else if (a == "-n" && i + 1 < argc) {
            name = argv[++i];
        } else if (a == "-f" && i + 1 < argc) {
            std::string f = argv[++i];
            s.conf = f.empty() || f[0] == '/' ? f : s.baseDir + "/" + f;
        } else if (a == "-t") {
            test = true;
        } else {
            Note(kWho, "unknown argument: " + a);
            return Usage();
        }
    }
    if (test)
        return SyntaxTest(s, true);
    if (command == "start")
        return Start(s);
    if (command == "shutdown" || command == "stop")
        return Shutdown(s);
    if (command == "restart")
        return Restart(s);
    if (command == "install" && !name.empty())
        return Install(s, name);
    if (command == "uninstall" && !name.empty())
        return Uninstall(name);
    return Usage();
}

/*
 * Starts, watches and ends child processes, reading process facts from /proc. Resolve turns a
 * command line into an argv, finding the program in PATH and running .bat and .cmd files through
 * /bin/sh. SpawnArgv starts that argv with posix_spawn in its own session, with mapped standard
 * streams and a merged environment. CreateProcess and StartDetached chain the two and return
 * Windows-style error codes. Started pids go into m_children; ReapChildren, WaitChild and
 * IsProcessAlive collect ended ones without blocking, and NoteEnd moves a child's kept output into
 * m_ended, where TakeChildExit takes it once.
 */
#include "platform/posix/PosixProcesses.h"

#include "platform/posix/PosixCommandRunner.h"

#include "core/common/AsciiCase.h"
#include "core/common/ShellQuote.h"
#include "core/system/CommandLine.h"
#include "core/system/WindowsCodes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX defines environ without declaring it in a header, so it is declared here for
// MergedEnvironment.
extern char** environ;

namespace hvx {

namespace {

// True while a thread other than the main one of process `processId` still exists.
bool OtherThreadsRemain(int processId) {
    // Each thread has an entry in /proc/<pid>/task named by its thread id, and the main thread's
    // id equals the pid; an unreadable folder counts as no other threads.
    const std::string taskDir = "/proc/" + std::to_string(processId) + "/task";
    DIR* tasks = opendir(taskDir.c_str());
    if (!tasks)
        return false;
    bool other = false;
    while (dirent* e = readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        if (tid > 0 && *end == '\0' && tid != processId) {
            other = true;
            break;
        }
    }
    closedir(tasks);
    return other;
}

unsigned ErrnoToCode(int err) {
    // Any errno value not listed becomes kErrorGenFailure, and 0 stays 0 for success.
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return win::kErrorFileNotFound;
    case ENOTDIR:
        return win::kErrorDirectory;
    case EACCES:
    case EPERM:
        return win::kErrorAccessDenied;
    case ENOEXEC:
        return win::kErrorBadExeFormat;
    default:
        return win::kErrorGenFailure;
    }
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           EqualsNoCase(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

constexpr std::size_t kKeptOutputBytes = 64 * 1024;

bool IsMysqlClient(const std::string& path) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is the name;
    // e.g. "/usr/bin/MySQLDump.exe" becomes "MySQLDump", which matches case-insensitively.
    std::string name = path.substr(path.rfind('/') + 1);
    if (EndsWithNoCase(name, ".exe"))
        name.resize(name.size() - 4);
    static constexpr const char* kClients[] = {"mysql",         "mysqladmin",    "mysqldump",
                                               "mysqlcheck",    "mysqlshow",     "mysqlimport",
                                               "mariadb",       "mariadb-admin", "mariadb-dump",
                                               "mariadb-check", "mariadb-show",  "mariadb-import"};
    for (const char* client : kClients) {
        if (EqualsNoCase(name, client))
            return true;
    }
    return false;
}

// The inherited environment with the given "NAME=value" entries added or replaced.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        env.emplace_back(*e);
    for (const auto& x : extra) {
        const auto eq = x.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        // The name keeps its '=', so adding "PATH=..." removes only PATH entries and not
        // "PATHEXT=..."; an entry without '=' or with an empty name is skipped, and the added
        // entry goes last.
        const std::string name = x.substr(0, eq + 1);
        std::erase_if(env, [&](const std::string& s) { return s.rfind(name, 0) == 0; });
        env.push_back(x);
    }
    return env;
}

std::string ReadKeptOutput(int fd) {
    std::string out;
    char buf[4096];
    off_t at = 0;
    // pread reads from offset 0 whatever the shared offset, which the child's writes moved to the
    // end; reading stops at the first chunk that reaches 64 KiB, and the resize trims its
    // overshoot.
    while (out.size() < kKeptOutputBytes) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    if (out.size() > kKeptOutputBytes)
        out.resize(kKeptOutputBytes);
    return out;
}

} // namespace

bool PosixProcesses::MovePasswordToEnvironment(std::vector<std::string>& argv,
                                               std::vector<std::string>& environment) {
    bool moved = false;
    bool client = false;
    // Words up to and including the first MySQL or MariaDB client name are kept; after it, each
    // "-pSECRET" (longer than bare "-p") or "--password=SECRET" is removed and becomes MYSQL_PWD,
    // the last one winning. E.g. {"mysql", "-uroot", "-pabc"} becomes {"mysql", "-uroot"} with
    // MYSQL_PWD=abc.
    for (auto it = argv.begin(); it != argv.end();) {
        if (!client) {
            client = IsMysqlClient(*it);
            ++it;
            continue;
        }
        std::string secret;
        if (it->size() > 2 && it->rfind("-p", 0) == 0)
            secret = it->substr(2);
        else if (it->rfind("--password=", 0) == 0)
            secret = it->substr(11);
        else {
            ++it;
            continue;
        }
        std::erase_if(environment,
                      [](const std::string& e) { return e.rfind("MYSQL_PWD=", 0) == 0; });
        environment.push_back("MYSQL_PWD=" + secret);
        // erase returns the following word, so the loop does not advance again here.
        it = argv.erase(it);
        moved = true;
    }
    return moved;
}

// A program name without a folder is looked up in PATH (the ".exe" rule applies there too).
std::string PosixProcesses::FindProgram(const std::string& program) {
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return ResolveProgramFile(program);
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to a fixed list and empty entries are skipped; the first folder
    // holding an executable variant wins, in PATH order.
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty())
            continue;
        for (const auto& name : ExeNameVariants(program)) {
            const std::string full = dir + "/" + name;
            if (access(full.c_str(), X_OK) == 0)
                return full;
        }
    }
    return {};
}

namespace {

// A batch file runs through /bin/sh; the first word of each of its lines is resolved by
// the same rules as a command line's program, the rest is left to the shell (as the
// command interpreter would have taken redirections).
std::string BatchScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF line ends so it does not reach the shell's words.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto parsed = ParseCommandLine(line);
        std::string resolvedLine = line;
        // The first reading whose program resolves replaces the line's start with the quoted full
        // path followed by the rest; a line with none found is kept unchanged.
        for (const auto& c : parsed.candidates) {
            const std::string file = PosixProcesses::FindProgram(c.program);
            if (!file.empty()) {
                resolvedLine = ShellQuote(file) + c.rest;
                break;
            }
        }
        script += resolvedLine + "\n";
    }
    return script;
}

} // namespace

PosixProcesses::Resolved PosixProcesses::Resolve(const std::string& commandLine) {
    Resolved r;
    const auto parsed = ParseCommandLine(commandLine);
    if (parsed.candidates.empty()) {
        r.error = win::kErrorFileNotFound;
        return r;
    }
    for (const auto& c : parsed.candidates) {
        const std::string file = PosixProcesses::FindProgram(c.program);
        if (file.empty())
            continue;
        if (EndsWithNoCase(file, ".bat") || EndsWithNoCase(file, ".cmd")) {
            // With sh -c the word after the script becomes $0, so the batch file's path takes that
            // place and the given arguments become $1 onward.
            r.argv = {"/bin/sh", "-c", BatchScript(file), file};
            for (auto& a : SplitArguments(c.rest))
                r.argv.push_back(std::move(a));
            return r;
        }
        r.argv.push_back(file);
        for (auto& a : SplitArguments(c.rest))
            r.argv.push_back(std::move(a));
        return r;
    }
    // Nothing found: judged by the most specific folder any reading names, a missing
    // folder is "path not found", else "file not found".
    std::string folder;
    for (const auto& c : parsed.candidates) {
        const auto slash = c.program.rfind('/');
        // Keeps the folder whose last slash lies furthest in, since a kept folder's length equals
        // its slash position; e.g. "/a/b/c" (slash at 4) replaces "/a/x" (folder "/a", length 2).
        if (slash != std::string::npos && slash > folder.size())
            folder = c.program.substr(0, slash);
    }
    struct stat st {};
    r.error = !folder.empty() && stat(folder.c_str(), &st) != 0 ? win::kErrorPathNotFound
                                                                : win::kErrorFileNotFound;
    return r;
}

unsigned PosixProcesses::SpawnArgv(const std::vector<std::string>& givenArgv,
                                   const LaunchOptions& options, int* processId) {
    if (givenArgv.empty())
        return win::kErrorFileNotFound;
    ReapChildren();
    std::vector<std::string> argv = givenArgv;
    std::vector<std::string> extraEnv = options.environment;
    // The password moves into the extra entries, which MergedEnvironment then lays over the
    // inherited environment.
    MovePasswordToEnvironment(argv, extraEnv);
    const std::vector<std::string> env = MergedEnvironment(extraEnv);
    // Kept output goes to an anonymous file of ours, read once the child has ended.
    int outputFd = -1;
    // MFD_CLOEXEC keeps the memory file out of other programs this process starts; the dup2
    // actions in the child clear that flag on the copies at 1 and 2.
    if (options.hidden && options.keepOutput)
        outputFd = memfd_create("halvex-child-output", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    // Input goes through an anonymous file of ours: nothing on the disk, no pipe to fill.
    int inputFd = -1;
    if (options.hidden && !options.input.empty()) {
        inputFd = memfd_create("halvex-child-input", MFD_CLOEXEC);
        std::size_t done = 0;
        while (inputFd >= 0 && done < options.input.size()) {
            const ssize_t n =
                write(inputFd, options.input.data() + done, options.input.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                close(inputFd);
                inputFd = -1;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // The whole input is written and the offset rewound to 0, since the child's stdin shares
        // this file offset; a failed write or seek closes both memory files and fails the spawn.
        if (inputFd < 0 || lseek(inputFd, 0, SEEK_SET) != 0) {
            if (inputFd >= 0)
                close(inputFd);
            if (outputFd >= 0)
                close(outputFd);
            return win::kErrorGenFailure;
        }
    }
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Stdin is the input file or /dev/null, so a child never reads from this process's stdin.
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // An output path wins over kept output: it is created or truncated for stdout and stderr joins
    // it. Otherwise a hidden child writes to /dev/null and a shown one inherits this process's
    // streams.
    if (!options.outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, options.outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    } else if (options.hidden) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    // The child starts with no blocked signals and these signals at their default action, since
    // blocked or ignored signals would otherwise stay so through exec; SETSID puts it in a new
    // session, away from this terminal's signals.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    // Without a slash, posix_spawnp searches PATH for argv[0]; with one, the path is used as
    // given.
    const int rc = argv[0].find('/') == std::string::npos
                       ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data())
                       : posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child has its own copy of the input, so the parent's is closed; the output file is kept
    // only after a successful spawn, for NoteEnd to read.
    if (inputFd >= 0)
        close(inputFd);
    if (rc != 0 && outputFd >= 0)
        close(outputFd);
    // posix_spawn returns the error number instead of setting errno, so rc is what ErrnoToCode
    // maps.
    if (rc != 0) {
        // A working directory that cannot be entered is the directory's fault.
        struct stat st {};
        if (!options.workingDir.empty() &&
            (stat(options.workingDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return win::kErrorDirectory;
        return ErrnoToCode(rc);
    }
    m_children.insert(pid);
    m_ended.erase(pid); // an earlier child of the same number is long gone
    if (outputFd >= 0)
        m_outputFiles[pid] = outputFd;
    if (processId)
        *processId = pid;
    return 0;
}

unsigned PosixProcesses::CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                                       ProcessInfo* info) {
    const Resolved r = Resolve(commandLine);
    if (r.error != 0)
        return r.error;
    int pid = 0;
    const unsigned err = SpawnArgv(r.argv, options, &pid);
    if (err != 0)
        return err;
    if (info) {
        info->processId = pid;
        // threadId also takes the pid, as no thread id is obtained here.
        info->threadId = pid;
    }
    return 0;
}

unsigned PosixProcesses::StartDetached(const std::string& commandLine, bool show) {
    const Resolved r = Resolve(commandLine);
    // Resolving failures are narrowed to path-not-found or file-not-found, and a bad executable
    // format is reported as kErrorBadFormat.
    if (r.error != 0)
        return r.error == win::kErrorPathNotFound ? win::kErrorPathNotFound
                                                  : win::kErrorFileNotFound;
    LaunchOptions options;
    options.hidden = !show;
    const unsigned err = SpawnArgv(r.argv, options, nullptr);
    return err == win::kErrorBadExeFormat ? win::kErrorBadFormat : err;
}

void PosixProcesses::ReapChildren() {
    for (auto it = m_children.begin(); it != m_children.end();) {
        int status = 0;
        const pid_t r = waitpid(*it, &status, WNOHANG);
        // ECHILD means the pid can no longer be waited for by this process; its end is noted with
        // status -1, so its exit code is not set.
        if (r == *it || (r < 0 && errno == ECHILD)) {
            NoteEnd(*it, r == *it ? status : -1);
            it = m_children.erase(it);
        } else
            ++it;
    }
}

int PosixProcesses::WaitChild(int processId, unsigned ms) {
    if (!m_children.count(processId))
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Polls every 5 ms until the deadline; a normal exit gives its code and a signal gives 128
    // plus its number, e.g. SIGKILL (9) gives 137. -1 means not our child, a wait error or
    // time-out.
    while (true) {
        int status = 0;
        const pid_t r = waitpid(processId, &status, WNOHANG);
        if (r == processId) {
            NoteEnd(processId, status);
            m_children.erase(processId);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (r < 0) {
            NoteEnd(processId, -1);
            m_children.erase(processId);
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool PosixProcesses::IsProcessAlive(int processId) {
    if (processId <= 0)
        return false;
    ReapChildren();
    if (m_children.count(processId))
        return true;
    // Signal 0 only checks the pid: EPERM means it exists under another user, so only other errors
    // count as gone.
    if (kill(processId, 0) != 0 && errno != EPERM)
        return false;
    // Someone else's child that has ended but not been waited for is gone as well.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", processId);
    std::ifstream stat(path);
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // The command name in /proc/<pid>/stat is parenthesised and may itself contain ')', so the
    // state letter is two characters after the last ')'; a line too short to hold it counts as
    // alive.
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return true;
    const char state = text[close + 2];
    if (state != 'Z' && state != 'X')
        return true;
    // A zombie main thread is not yet a process that has ended: the other threads of a
    // killed multi-threaded server (Apache's workers, mariadbd) may still be ending, and
    // hold its files and its port until the last of them is gone.
    return OtherThreadsRemain(processId);
}

bool PosixProcesses::ListProcesses(std::vector<ProcessEntry>& out) {
    out.clear();
    DIR* dir = opendir("/proc");
    if (!dir)
        return false;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        ProcessEntry entry;
        entry.processId = static_cast<int>(pid);
        const std::string base = std::string("/proc/") + e->d_name;
        {
            std::ifstream cmd(base + "/cmdline", std::ios::binary);
            std::string arg;
            // cmdline holds the arguments separated by NUL bytes.
            while (std::getline(cmd, arg, '\0'))
                entry.arguments.push_back(arg);
        }
        {
            std::ifstream stat(base + "/stat");
            std::string text;
            std::getline(stat, text);
            const auto close = text.rfind(')');
            if (close != std::string::npos && close + 2 < text.size()) {
                std::istringstream fields(text.substr(close + 2));
                char state = 0;
                // The field after the state letter is the parent's pid.
                fields >> state >> entry.parentId;
            }
        }
        // The executable's file name; for processes we may not inspect, the first word
        // of the command line, and last the kernel's short name.
        char target[4096];
        const ssize_t n = readlink((base + "/exe").c_str(), target, sizeof target - 1);
        if (n > 0) {
            std::string t(target, static_cast<std::size_t>(n));
            const std::string deleted = " (deleted)";
            // A program replaced on disk shows its path with " (deleted)" appended, which is
            // dropped.
            if (t.size() > deleted.size() && t.ends_with(deleted))
                t.resize(t.size() - deleted.size());
            entry.exeName = t.substr(t.rfind('/') + 1);
            entry.exePath = t;
        } else if (!entry.arguments.empty() && !entry.arguments[0].empty()) {
            entry.exeName = entry.arguments[0].substr(entry.arguments[0].rfind('/') + 1);
        } else {
            std::ifstream comm(base + "/comm");
            std::getline(comm, entry.exeName);
        }
        {
            std::ifstream status(base + "/status");
            std::string line;
            while (std::getline(status, line)) {
                // The Uid line lists real, effective, saved and file-system ids; the first, the
                // real id, is taken, and values outside int range are not stored.
                if (line.rfind("Uid:", 0) == 0) {
                    std::istringstream ids(line.substr(4));
                    long uid = -1;
                    if (ids >> uid && uid >= 0 && uid <= 0x7fffffff)
                        entry.ownerId = static_cast<int>(uid);
                    break;
                }
            }
        }
        // A process that yields no name at all, such as one that ended during the scan, is left
        // out.
        if (!entry.exeName.empty())
            out.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

int PosixProcesses::PathOwnerId(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_uid);
}

ProcessTrust PosixProcesses::ServerTrust() {
    ProcessTrust trust;
    trust.userId = static_cast<int>(::getuid());
    // Service accounts are looked up only when running as root, and an account mapped to uid 0 is
    // not added.
    if (trust.userId == 0) {
        // Servers root starts switch to these accounts (MariaDB to "mysql", Apache's
        // workers to "www-data"); no other account's processes are taken for ours.
        for (const char* name : {"mysql", "www-data"}) {
            if (const passwd* pw = ::getpwnam(name); pw && pw->pw_uid != 0)
                trust.serviceAccounts.push_back({name, static_cast<int>(pw->pw_uid)});
        }
    }
    // The server programs the stand-ins run: found where they look for them.
    const char* current = std::getenv("PATH");
    std::string path = current ? current : "/usr/local/bin:/usr/bin:/bin";
    // The sbin folders are searched after PATH; relative entries are skipped, and realpath with
    // the find keeps one entry per real file, so a symlink and its target count once.
    path += ":/usr/sbin:/sbin";
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty() || dir[0] != '/')
            continue;
        for (const char* name : {"apache2", "httpd", "mariadbd", "mysqld"}) {
            char real[PATH_MAX];
            const std::string file = dir + "/" + name;
            struct stat st {};
            if (::realpath(file.c_str(), real) && ::stat(real, &st) == 0 && S_ISREG(st.st_mode) &&
                std::find(trust.serverPrograms.begin(), trust.serverPrograms.end(), real) ==
                    trust.serverPrograms.end())
                trust.serverPrograms.emplace_back(real);
        }
    }
    return trust;
}

PosixProcesses::~PosixProcesses() {
    // Closes the memory files of children never noted as ended.
    for (const auto& [pid, fd] : m_outputFiles)
        close(fd);
}

void PosixProcesses::NoteEnd(int processId, int status) {
    // Only children started with kept output get a record.
    const auto file = m_outputFiles.find(processId);
    if (file == m_outputFiles.end())
        return;
    ChildExit exit;
    // A status of -1 (end not observed) leaves exitCode at its default.
    if (status >= 0)
        exit.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    exit.output = ReadKeptOutput(file->second);
    close(file->second);
    m_outputFiles.erase(file);
    // Ends nobody asks for any more (the server went first) are not kept for ever.
    if (m_ended.size() >= 64)
        m_ended.erase(m_ended.begin());
    m_ended[processId] = std::move(exit);
}

std::optional<ChildExit> PosixProcesses::TakeChildExit(int processId) {
    // Reaps first so a child that has just ended is found; the record is removed once taken.
    ReapChildren();
    const auto it = m_ended.find(processId);
    if (it == m_ended.end())
        return std::nullopt;
    ChildExit exit = std::move(it->second);
    m_ended.erase(it);
    return exit;
}

bool PosixProcesses::EndProcess(int processId, bool force) {
    if (processId <= 0)
        return false;
    // True when the signal was delivered, not when the process has ended; the reap collects it
    // only if it already has.
    const bool sent = kill(processId, force ? SIGKILL : SIGTERM) == 0;
    ReapChildren();
    return sent;
}

void PosixProcesses::Sleep(unsigned ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ChildExit PosixProcesses::RunToEnd(const std::vector<std::string>& argv, unsigned timeoutMs) {
    const CommandRun run = RunCommand(argv, timeoutMs);
    ChildExit exit{run.exitCode, run.output};
    // On time-out a note with whole seconds is appended, e.g. 2500 ms gives "(ended after 2 s)".
    if (run.timedOut)
        exit.output += "(ended after " + std::to_string(timeoutMs / 1000) + " s)\n";
    return exit;
}

} // namespace hvx

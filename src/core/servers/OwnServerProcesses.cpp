/*
 * Decides whether a listed process belongs to this install's Apache or MariaDB server, matching
 * its program name, arguments and the folders in them against the install's paths, and whether it
 * may be taken over at all, by its owner and program file. Paths are compared after normalising
 * through SameLocation; ReadApachePidFile gives the pid written to the pid file a config names.
 */
#include "core/servers/OwnServerProcesses.h"

#include "core/servers/ApachePidFile.h"

#include "core/common/AsciiCase.h"
#include "core/common/StripQuotes.h"

#include <filesystem>
#include <fstream>

namespace hvx {

namespace {

// weakly_canonical resolves what exists of the path; when it fails the path is only normalised
// lexically. Trailing slashes are then cut, so "/opt/x/bin/" equals "/opt/x/bin", which lets
// Folder's trailing slash still match.
std::string Normal(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        p = fs::path(path).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string FileName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool HasPair(const std::vector<std::string>& args, const char* option, const char* value) {
    // Starts at 1 so the program path is never read as an option.
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == option && args[i + 1] == value)
            return true;
    }
    return false;
}

bool HasArgument(const std::vector<std::string>& args, const char* word) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == word)
            return true;
    }
    return false;
}

} // namespace

bool SameLocation(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    return Normal(a) == Normal(b);
}

bool IsApacheStarter(const ProcessEntry& entry, const std::string& apacheDir) {
    const auto& args = entry.arguments;
    // A bare program name has no folder to compare with apacheDir, so it is refused.
    if (args.empty() || args[0].find('/') == std::string::npos)
        return false;
    const std::string name = FileName(args[0]);
    if (!EqualsNoCase(name, "apache") && !EqualsNoCase(name, "apache.exe"))
        return false;
    return HasPair(args, "-k", "start") && SameLocation(Folder(args[0]), apacheDir);
}

bool IsApacheProcess(const ProcessEntry& entry, const std::string& apacheDir) {
    const std::string& exe = entry.exeName;
    if (exe.rfind("apache2", 0) != 0 && exe.rfind("httpd", 0) != 0)
        return false;
    const auto& args = entry.arguments;
    // A "-t" run only checks the configuration and is not a server.
    if (HasArgument(args, "-t"))
        return false;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "-d" && SameLocation(args[i + 1], apacheDir))
            return true;
    }
    return false;
}

bool IsMysqlServerProcess(const ProcessEntry& entry, const std::string& defaultsFile,
                          const std::string& binDir) {
    const auto& args = entry.arguments;
    if (args.empty())
        return false;
    const std::string name = FileName(args[0]);
    const bool server = name.rfind("mariadbd", 0) == 0 || name.rfind("mysqld", 0) == 0 ||
                        entry.exeName.rfind("mariadbd", 0) == 0 ||
                        entry.exeName.rfind("mysqld", 0) == 0;
    if (!server)
        return false;
    // Installing or removing a service is no server.
    if (HasArgument(args, "--install") || HasArgument(args, "--install-manual") ||
        HasArgument(args, "--remove"))
        return false;
    const std::string option = "--defaults-file=";
    // The first --defaults-file decides alone; only without one must the program's folder be
    // binDir.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i].rfind(option, 0) != 0)
            continue;
        const std::string_view file =
            StripQuotes(std::string_view(args[i]).substr(option.size()), QuoteMarks::Double);
        return SameLocation(std::string(file), defaultsFile);
    }
    return args[0].find('/') != std::string::npos && SameLocation(Folder(args[0]), binDir);
}

bool IsTrustedServerProcess(const ProcessEntry& entry, const std::vector<ProcessEntry>& list,
                            const ProcessTrust& trust, const std::vector<std::string>& ownPrograms,
                            const std::vector<std::string>& accounts) {
    // A negative id is unknown and an empty exePath leaves no program to check, so such a process
    // is never trusted.
    if (trust.userId < 0 || entry.ownerId < 0 || entry.exePath.empty())
        return false;
    bool owner = entry.ownerId == trust.userId;
    // When the trusted user is root (id 0), a process of one of the named service accounts counts
    // as owned only when its parent belongs to root, as when root started the server that then
    // runs as that account.
    if (!owner && trust.userId == 0) {
        bool service = false;
        for (const auto& account : trust.serviceAccounts) {
            for (const auto& name : accounts)
                service = service || (account.userId > 0 && account.name == name &&
                                      entry.ownerId == account.userId);
        }
        if (service) {
            for (const auto& parent : list) {
                if (parent.processId == entry.parentId && entry.parentId > 0) {
                    owner = parent.ownerId == 0;
                    break;
                }
            }
        }
    }
    if (!owner)
        return false;
    // Even an owned process must run one of the known server programs or this install's own
    // programs.
    for (const auto* programs : {&trust.serverPrograms, &ownPrograms}) {
        for (const auto& program : *programs) {
            if (SameLocation(entry.exePath, program))
                return true;
        }
    }
    return false;
}

int ReadApachePidFile(const std::string& confPath, const std::string& apacheDir) {
    std::string pidFile;
    {
        std::ifstream conf(confPath);
        pidFile = ApachePidFilePath(conf, apacheDir);
    }
    std::ifstream in(pidFile);
    long pid = 0;
    // Unreadable text, zero, a negative pid or one above the limit all give 0, meaning no process.
    if (!(in >> pid) || pid <= 0 || pid > 0x3fffffff)
        return 0;
    return static_cast<int>(pid);
}

} // namespace hvx

/*
 * Gathers the POSIX helpers that the server adapter programs share: finding themselves, extending
 * PATH, replacing the process with a server, reporting notes, reading my.cnf-style option files,
 * looking up accounts, and fixing owners and modes of folders. Note reads one log path held in a
 * function-local static that SetNoteLog sets, so only notes made after SetNoteLog also reach the
 * log file. The folder functions open a folder with O_NOFOLLOW and then work on that descriptor,
 * or on names relative to it, so what is checked is what gets changed even if a path is swapped
 * for a link meanwhile.
 */
#include "AdapterSupport.h"

#include "platform/posix/InstallDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx::adapter {

std::string SelfDir() {
    return ParentDir(ProgramPath());
}

bool IsRoot() {
    return geteuid() == 0;
}

// stat follows links, so a link to a readable regular file counts; access checks the real, not the
// effective, user.
bool IsReadableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

void AddSystemProgramFolders() {
    const char* current = std::getenv("PATH");
    // With PATH unset, a common default list is extended instead.
    std::string path = current ? current : "/usr/local/bin:/usr/bin:/bin";
    for (const char* dir : {"/usr/sbin", "/sbin"}) {
        // Both sides are wrapped in colons so only whole entries match: ":/usr/sbin/x:/bin:" does
        // not contain ":/usr/sbin:", so /usr/sbin is still added.
        if ((":" + path + ":").find(std::string(":") + dir + ":") == std::string::npos)
            path += std::string(":") + dir;
    }
    setenv("PATH", path.c_str(), 1);
}

int Exec(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The strings of argv stay alive through execvp, which only returns when it fails, so the
    // lines below run only on failure.
    execvp(args[0], args.data());
    std::cerr << argv[0] << ": cannot run: " << std::strerror(errno) << "\n";
    return 127;
}

namespace {
// A function-local static, built on first use, so SetNoteLog and Note share it whatever the order
// of static initialisation.
std::string& NoteLog() {
    static std::string path;
    return path;
}
} // namespace

void SetNoteLog(const std::string& path) {
    NoteLog() = path;
}

void Note(const std::string& who, const std::string& text) {
    // std::endl flushes, so the line is out even if the process is replaced or ends right after.
    std::cerr << who << ": " << text << std::endl;
    if (NoteLog().empty())
        return;
    // Opened per note in append mode; a log that cannot be opened is skipped without a message.
    std::ofstream log(NoteLog(), std::ios::app);
    if (!log)
        return;
    const std::time_t now = std::time(nullptr);
    char stamp[64] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    log << "[" << stamp << "] [halvex:" << who << "] " << text << "\n";
}

// Returns false only when the file cannot be opened. Keys before any section line go under section
// "". Example: "  Max-Connections = '100' " after "[MySQLd]" stores
// out["mysqld"]["max_connections"] = "100".
bool ReadOptionFile(const std::string& path, IniSections& out) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string section;
    std::string line;
    auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\r");
        if (b == std::string::npos)
            return std::string();
        const auto e = s.find_last_not_of(" \t\r");
        return s.substr(b, e - b + 1);
    };
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const auto close = line.find(']');
            section =
                trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            std::transform(section.begin(), section.end(), section.begin(), ::tolower);
            continue;
        }
        const auto eq = line.find('=');
        // A line without '=' keeps the whole line as the key, with an empty value.
        std::string key = trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        std::replace(key.begin(), key.end(), '-', '_');
        // Only a matching pair is stripped: "'a\"" stays as it is, while "\"\"" becomes empty.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        out[section][key] = value;
    }
    return true;
}

namespace {

// The group's name falls back to the user's name when the group id has no entry.
std::optional<Account> FromPasswd(const passwd* pw) {
    if (!pw)
        return std::nullopt;
    Account a;
    a.name = pw->pw_name;
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    const group* gr = getgrgid(pw->pw_gid);
    a.group = gr ? gr->gr_name : a.name;
    return a;
}

std::string Reason(int error) {
    return std::strerror(error);
}

} // namespace

std::optional<Account> AccountByName(const std::string& name) {
    return FromPasswd(getpwnam(name.c_str()));
}

std::optional<Account> AccountById(uid_t uid) {
    return FromPasswd(getpwuid(uid));
}

std::optional<Account> NonRootOwner(const std::string& path) {
    struct stat st {};
    // A missing path, a root-owned one, and an owner id with no account all give nullopt.
    if (stat(path.c_str(), &st) != 0 || st.st_uid == 0)
        return std::nullopt;
    return AccountById(st.st_uid);
}

bool EnsurePrivateFolder(const std::string& path, uid_t uid, gid_t gid, bool takeOver,
                         std::string& error) {
    // mkdir's mode is cut by the umask, which is why the mode is checked and set again below.
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        error = "cannot make the folder " + path + ": " + Reason(errno);
        return false;
    }
    // Opened without following a link: what is checked and changed is the folder itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        error = path +
                (e == ELOOP || e == ENOTDIR ? std::string(" is not a folder") : ": " + Reason(e));
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = path + ": " + Reason(errno);
    if (ok && st.st_uid != uid) {
        // A folder made just now may be given away without takeOver. The gid is only applied when
        // the owner differs, so a folder already owned by uid keeps its group.
        if (!made && !takeOver) {
            error = path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
            ok = false;
        } else if (::fchown(fd, uid, gid) != 0) {
            error = "cannot give " + path + " to uid " + std::to_string(uid) + ": " + Reason(errno);
            ok = false;
        }
    }
    // The mask includes the set-id and sticky bits, so 02700 also counts as wrong and is set to
    // 0700.
    if (ok && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        error = "cannot make " + path + " private: " + Reason(errno);
        ok = false;
    }
    ::close(fd);
    return ok;
}

namespace {

// Gives the folder open as `dirFd` (named `path` for messages) and all below it to
// uid:gid. Every step goes from an open folder to a name in it, never along a path, and
// never through a link: a folder swapped for a link to /etc while we walk (its owner can
// write here) leads nowhere, and a link is given away itself, not what it points at.
bool GiveOpenTree(int dirFd, const std::string& path, uid_t uid, gid_t gid, long& changed,
                  std::string& error) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0) {
        error = "cannot read " + path + ": " + Reason(errno);
        return false;
    }
    if (st.st_uid != uid || st.st_gid != gid) {
        if (::fchown(dirFd, uid, gid) != 0) {
            error = "cannot give " + path + " to uid " + std::to_string(uid) + ": " + Reason(errno);
            return false;
        }
        ++changed;
    }
    // fdopendir takes over the descriptor it gets and closedir closes it; the copy keeps dirFd
    // open for fstatat and openat and for the caller to close.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        error = "cannot read " + path + ": " + Reason(errno);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = path + "/" + name;
        struct stat cst {};
        // An entry that vanished between readdir and fstatat is skipped.
        if (::fstatat(dirFd, name.c_str(), &cst, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (S_ISDIR(cst.st_mode)) {
            // If the folder was swapped for a link after fstatat, O_NOFOLLOW makes this open fail
            // instead of leaving the tree.
            const int childFd =
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                if (errno == ENOENT)
                    continue;
                error = "cannot open " + child + ": " + Reason(errno);
                ok = false;
                break;
            }
            // The call fixes the child folder's own owner through its descriptor and adds to the
            // same counter; one descriptor stays open per level of depth.
            ok = GiveOpenTree(childFd, child, uid, gid, changed, error);
            ::close(childFd);
            continue;
        }
        // Files and links, which fstatat did not follow, change only when owner or group differs.
        if (cst.st_uid == uid && cst.st_gid == gid)
            continue;
        if (::fchownat(dirFd, name.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != ENOENT) {
            error =
                "cannot give " + child + " to uid " + std::to_string(uid) + ": " + Reason(errno);
            ok = false;
            break;
        }
        ++changed;
    }
    ::closedir(dir);
    return ok;
}

} // namespace

long GiveTree(const std::string& path, uid_t uid, gid_t gid, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + Reason(errno);
        return -1;
    }
    long changed = 0;
    const bool ok = GiveOpenTree(fd, path, uid, gid, changed, error);
    ::close(fd);
    // An error gives -1 even when some entries were already changed before it.
    return ok ? changed : -1;
}

std::string FolderClosedTo(const std::string& path, const Account& account) {
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    // With more than 64 groups getgrouplist returns -1 and sets count to the number needed, so the
    // list is resized and read again.
    if (getgrouplist(account.name.c_str(), account.gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        getgrouplist(account.name.c_str(), account.gid, groups.data(), &count);
    }
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    std::string walked;
    std::string rest = path;
    while (!rest.empty()) {
        // Searching from index 1 keeps each piece's leading slash: "/srv/www" checks "/srv", then
        // "/srv/www".
        const auto slash = rest.find('/', 1);
        walked += rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        struct stat st {};
        // Missing pieces and pieces that are not folders are passed over rather than reported.
        if (walked.empty() || ::stat(walked.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // As in the kernel's check, the owner bits alone decide for the owner and the group bits
        // for a member, even when the other bits would allow entry.
        mode_t bit = S_IXOTH;
        if (st.st_uid == account.uid)
            bit = S_IXUSR;
        else if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
            bit = S_IXGRP;
        if ((st.st_mode & bit) == 0)
            return walked;
    }
    return {};
}

} // namespace hvx::adapter

#include "platform/posix/PrivateRuntimeDir.h"

#include "platform/posix/UserHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hvx {

namespace {

// A real folder (no link) of this user that no one else may enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0 && (st.st_mode & S_IRWXU) == S_IRWXU;
}

// Makes `path` with mode 0700 when it is missing, then checks that it is a folder of this
// user closed to everyone else. False with the reason in `error` otherwise; a folder found
// in another state is left as it is.
bool MakeOrCheck(const std::string& path, std::string& error) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        error = "cannot read the folder " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = path + " is not a folder" + (S_ISLNK(st.st_mode) ? " but a link" : "");
        return false;
    }
    if (st.st_uid != ::getuid()) {
        error = "the folder " + path + " belongs to another user (uid " +
                std::to_string(st.st_uid) + ")";
        return false;
    }
    if ((st.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "the folder " + path + " has mode " + mode + ", not 0700 (chmod 700 \"" + path +
                "\" if it is yours)";
        return false;
    }
    return true;
}

// Makes the missing folders of `path` (not the last one) with mode 0700.
bool MakeParents(const std::string& path, std::string& error) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::string Trimmed(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// "$XDG_STATE_HOME", else "<home>/.local/state"; empty when there is no home.
std::string StateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return Trimmed(state);
    const std::string home = UserHomeFolder();
    if (home.empty())
        return {};
    return home + "/.local/state";
}

} // namespace

std::string EnsurePrivateRuntimeDir(std::string* error) {
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    if (current && *current && IsPrivateFolder(current))
        return current;
    // The session's own folder, when only the variable is missing (su, sudo, ssh without a
    // login session): the user's service manager is found through it too.
    const std::string session = "/run/user/" + std::to_string(::getuid());
    if (IsPrivateFolder(session)) {
        ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
        return session;
    }

    // A fixed name under the user's home, where other users cannot make anything first:
    // every call of this user finds the same folder (its monitor, its clients).
    std::string reason;
    const std::string state = StateFolder();
    const std::string program = state + "/halvex5";
    const std::string runtime = program + "/runtime";
    if (state.empty())
        reason = "no home folder is known for this user";
    else if (MakeParents(program, reason) && MakeOrCheck(program, reason) &&
             MakeOrCheck(runtime, reason)) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        return runtime;
    }
    if (error)
        *error = "no private runtime folder: " + reason;
    return {};
}

} // namespace hvx

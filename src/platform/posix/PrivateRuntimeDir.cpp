#include "platform/posix/PrivateRuntimeDir.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hvx {

namespace {

// A real folder (no link) of this user that no one else may enter.
bool IsPrivateFolder(const std::string& path, bool closeIfOpen) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0077) != 0) {
        if (!closeIfOpen || ::chmod(path.c_str(), 0700) != 0)
            return false;
    }
    return (st.st_mode & S_IRWXU) == S_IRWXU || ::chmod(path.c_str(), 0700) == 0;
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace

std::string EnsurePrivateRuntimeDir() {
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    if (current && *current && IsPrivateFolder(current, false))
        return current;
    // The session's own folder, when only the variable is missing (su, sudo, ssh without a
    // login session): the user's service manager is found through it too.
    const std::string session = "/run/user/" + std::to_string(::getuid());
    if (IsPrivateFolder(session, false)) {
        ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
        return session;
    }

    const std::string path = TempFolder() + "/halvex5-runtime-" + std::to_string(::getuid());
    std::string chosen;
    if (::mkdir(path.c_str(), 0700) == 0 || IsPrivateFolder(path, true)) {
        chosen = path;
    } else {
        // The name is taken by someone else: a folder of our own beside it.
        std::string pattern = path + "-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()))
            chosen = buf.data();
    }
    if (chosen.empty() || !IsPrivateFolder(chosen, true))
        return {};
    ::setenv("XDG_RUNTIME_DIR", chosen.c_str(), 1);
    return chosen;
}

} // namespace hvx

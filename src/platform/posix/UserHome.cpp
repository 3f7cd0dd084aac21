/*
 * Uses HOME only when it is an absolute, existing folder owned by the real user id, and otherwise
 * falls back to the passwd entry.
 */
#include "platform/posix/UserHome.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {

std::string UserHomeFolder() {
    std::string home;
    struct stat st {};
    if (const char* env = std::getenv("HOME"); env && env[0] == '/' && ::stat(env, &st) == 0 &&
                                               S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
        home = env;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        home = pw->pw_dir;
    // Trims trailing slashes so "/home/u/" and "/home/u" give one path, while "/" stays as it is.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

} // namespace hvx

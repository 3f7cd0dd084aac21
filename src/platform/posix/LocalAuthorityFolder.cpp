#include "platform/posix/LocalAuthorityFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace hvx {

std::string LocalAuthorityFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/halvex5/authority";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/')
        home = env;
    else if (const passwd* pw = ::getpwuid(::geteuid()))
        home = pw->pw_dir;
    return home + "/.local/share/halvex5/authority";
}

} // namespace hvx

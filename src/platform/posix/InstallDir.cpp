/*
 * Finds the running program's path from /proc/self/exe and works the install folder out from it
 * once, keeping it in a function-local static.
 */
#include "platform/posix/InstallDir.h"

#include "core/config/InstallLayout.h"

#include <climits>
#include <unistd.h>
#include <vector>

namespace hvx {

std::string ProgramPath() {
    std::vector<char> buf(PATH_MAX + 1);
    // readlink does not add a terminating null, so n bounds the string. On error the path comes
    // back empty.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

const std::string& GetInstallDir() {
    static const std::string dir = InstallDirFromProgramPath(ProgramPath());
    return dir;
}

} // namespace hvx

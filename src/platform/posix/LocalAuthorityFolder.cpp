/*
 * Picks the authority's folder from XDG_DATA_HOME when it holds an absolute path. An unset, empty
 * or relative value falls back to the home-based path.
 */
#include "platform/posix/LocalAuthorityFolder.h"

#include "platform/posix/UserHome.h"

#include <cstdlib>

namespace hvx {

std::string LocalAuthorityFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/halvex5/authority";
    return UserHomeFolder() + "/.local/share/halvex5/authority";
}

} // namespace hvx

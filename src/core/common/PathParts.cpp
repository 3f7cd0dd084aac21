/*
 * Both cut at the last slash; with no slash, npos + 1 wraps to 0, so Basename returns the whole
 * path.
 */
#include "core/common/PathParts.h"

namespace hvx {

std::string ParentDir(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string Basename(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

} // namespace hvx

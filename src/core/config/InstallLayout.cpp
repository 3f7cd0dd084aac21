/*
 * Fills the path formats of InstallLayout.h with a small printf-like substitution, and derives the
 * install directory and the INI path from a program's location.
 */
#include "core/config/InstallLayout.h"

#include <array>

namespace hvx {

namespace {

// Results are cut to one character less than this size, as a C buffer of this size with its
// terminator would hold.
constexpr std::size_t kPathBuffer = 260;

std::string Format(std::string_view format, const std::array<std::string_view, 2>& args,
                   std::size_t argCount) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only "%s" and "%%" are conversions; any other "%", and a lone "%" at the end, are copied
        // as they are. A "%s" past argCount adds nothing but still counts, so "%s-%s" with the one
        // argument "a" gives "a-".
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (next < argCount)
                    out += args[next];
                ++next;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    if (out.size() > kPathBuffer - 1)
        out.resize(kPathBuffer - 1);
    return out;
}

} // namespace

std::string FormatPath(std::string_view format, std::string_view a) {
    return Format(format, {a, {}}, 1);
}

std::string FormatPath(std::string_view format, std::string_view a, std::string_view b) {
    return Format(format, {a, b}, 2);
}

std::string InstallDirFromProgramPath(std::string_view programPath) {
    // Only '/' separates folders here: /opt/hvx/Halvex5 gives /opt/hvx/.
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return "./";
    return std::string(programPath.substr(0, slash + 1));
}

std::string IniPath(std::string_view installDir) {
    return FormatPath(fmt::kIni, installDir);
}

} // namespace hvx

/*
 * Picks the locale name from the environment in the usual POSIX order of precedence.
 */
#include "platform/posix/SystemLocale.h"

#include <cstdlib>

namespace hvx {

std::string SystemLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return "C";
}

} // namespace hvx

/*
 * Returns the real user id of the process as getuid reports it, cast to unsigned.
 */
#include "platform/posix/CurrentUser.h"

#include <unistd.h>

namespace hvx {

unsigned CurrentUserId() {
    return static_cast<unsigned>(::getuid());
}

} // namespace hvx

/*
 * Asks the C allocator to return free heap pages to the system.
 */
#include "platform/posix/ReleaseFreeHeap.h"

#include <malloc.h>

namespace hvx {

void ReleaseFreeHeap() {
    ::malloc_trim(0);
}

} // namespace hvx

/*
 * Runs the work, then its Apply if non-empty, inside Post.
 */
#include "core/monitor/RequestRunner.h"

namespace hvx {

void SyncRequestRunner::Post(Work work) {
    if (!work)
        return;
    if (Apply apply = work())
        apply();
}

} // namespace hvx

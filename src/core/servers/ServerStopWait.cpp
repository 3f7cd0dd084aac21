#include "core/servers/ServerStopWait.h"

namespace hvx {

bool WaitWhileStopping(std::initializer_list<CServerControl*> servers, Processes& processes,
                       unsigned timeoutMs, unsigned stepMs) {
    if (stepMs == 0)
        stepMs = 1;
    unsigned waited = 0;
    while (true) {
        bool stopping = false;
        for (CServerControl* s : servers) {
            if (!s)
                continue;
            s->PollStatus();
            stopping = stopping || s->GetState() == Stopping;
        }
        if (!stopping)
            return true;
        if (waited >= timeoutMs)
            return false;
        processes.Sleep(stepMs);
        waited += stepMs;
    }
}

} // namespace hvx

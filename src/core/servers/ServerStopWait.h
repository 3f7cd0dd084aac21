#pragma once

#include "core/servers/CServerControl.h"

#include <initializer_list>

namespace hvx {

// Waits, polling every `stepMs`, while any of the servers is Stopping; at most
// `timeoutMs` (a server whose stop request failed, e.g. a wrong root password, would
// otherwise hold the caller for ever). True when none is Stopping any more.
bool WaitWhileStopping(std::initializer_list<CServerControl*> servers, Processes& processes,
                       unsigned timeoutMs, unsigned stepMs = 100);

} // namespace hvx

#pragma once

#include "core/servers/CServerControl.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// Waits, polling every `stepMs`, while any of the servers is Stopping; at most
// `timeoutMs` (a server whose stop request failed, e.g. a wrong root password, would
// otherwise hold the caller for ever). True when none is Stopping any more.
bool WaitWhileStopping(std::initializer_list<CServerControl*> servers, Processes& processes,
                       unsigned timeoutMs, unsigned stepMs = 100);

// The bounds of FinishServersForExit.
struct ExitStopLimits {
    unsigned gracefulMs = 30000;  // for the stops already asked for
    unsigned terminateMs = 10000; // after the polite signal (a clean shutdown still)
    unsigned killMs = 3000;       // after the signal that cannot be refused
    unsigned stepMs = 100;
};

// The end of a monitor: its console servers must be gone before it is. Waits (bounded)
// for the stops already asked for; a console server that refused its stop or did not
// finish it in time is asked to end by signal (Apache and MariaDB shut down cleanly on
// it), and ended by force when it does not. Each step is told to `note`. Returns the
// names of the servers whose process still lives after all of that (normally none).
// Servers in service mode belong to the service manager and are left alone.
std::vector<std::string> FinishServersForExit(std::initializer_list<CServerControl*> servers,
                                              Processes& processes, const ExitStopLimits& limits,
                                              const std::function<void(std::string_view)>& note);

} // namespace hvx

#pragma once

#include "core/monitor/CMonitorController.h"
#include "core/servers/ServerStopWait.h"
#include "core/system/Processes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// How a monitor's run ended, the same with or without windows, once its event loop is
// over: a language change hands the running servers to the next monitor, which is started
// once this one has let go of its channel; any other end stops the console servers and
// waits (bounded) until they are gone, ending by signal what would not stop.
struct MonitorRunEnd {
    enum class Way {
        Relaunched,     // the next monitor is starting; the servers keep running for it
        RelaunchFailed, // it could not be started (`error`); the servers keep running
        ServersStopped, // the console servers are gone, but those named in `left`
    };
    Way way = Way::ServersStopped;
    std::string error;
    std::vector<std::string> left;

    struct Hooks {
        std::function<void()> releaseChannel;             // before the next monitor starts
        std::function<bool(std::string& error)> relaunch; // starts it
        std::function<void(std::string_view note)> note;  // each step of the stops
    };

    // Runs the controller's shutdown (when it has not run yet), then ends as it decided.
    static MonitorRunEnd Finish(CMonitorController& controller, CServerControl& apache,
                                CServerControl& mysql, Processes& processes,
                                const ExitStopLimits& limits, const Hooks& hooks);
};

} // namespace hvx

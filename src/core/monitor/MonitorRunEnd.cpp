#include "core/monitor/MonitorRunEnd.h"

namespace hvx {

// Calls the controller's Shutdown, then either hands the servers to a relaunched monitor or stops
// them, depending on KeepsServersRunning.
MonitorRunEnd MonitorRunEnd::Finish(CMonitorController& controller, CServerControl& apache,
                                    CServerControl& mysql, Processes& processes,
                                    const ExitStopLimits& limits, const Hooks& hooks) {
    controller.Shutdown();
    MonitorRunEnd end;
    if (controller.KeepsServersRunning()) {
        if (hooks.releaseChannel)
            hooks.releaseChannel();
        // A missing relaunch hook counts as failure. When a failure leaves no error text, a
        // generic one is set, so RelaunchFailed always carries a message.
        const bool started = hooks.relaunch && hooks.relaunch(end.error);
        if (!started && end.error.empty())
            end.error = "no way to start it here";
        end.way = started ? Way::Relaunched : Way::RelaunchFailed;
        return end;
    }
    // The note hook is optional; this no-op is used in its place. `way` stays at its default,
    // ServersStopped.
    const std::function<void(std::string_view)> quiet = [](std::string_view) {};
    end.left =
        FinishServersForExit({&apache, &mysql}, processes, limits, hooks.note ? hooks.note : quiet);
    return end;
}

} // namespace hvx

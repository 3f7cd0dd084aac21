#pragma once

#include "core/common/TimerHost.h"
#include "core/monitor/MonitorInstall.h"
#include "core/monitor/MonitorView.h"
#include "core/monitor/ServerPanel.h"

namespace hvx {

// The service-mode check box of one server: a switch stops the server, waits (on the
// timer host, so the window stays live) until it has gone, then installs or removes its
// service. A server that does not stop in time, or a service change that fails, leaves
// the mode and the check box as they were, with a message.
class ServiceModeSwitch {
public:
    ServiceModeSwitch(ServerPanel& panel, const MonitorInstall& install, MonitorView& view,
                      TimerHost& timers);
    ~ServiceModeSwitch();
    ServiceModeSwitch(const ServiceModeSwitch&) = delete;
    ServiceModeSwitch& operator=(const ServiceModeSwitch&) = delete;

    // A switch is under way: the server's buttons and the check box wait for it.
    bool Active() const { return m_active; }
    // Turns the mode the other way (nothing while a switch is under way).
    void Toggle();
    // Stops waiting (the end of the monitor).
    void Cancel();

private:
    void OnWaitTick();
    void Abandon();
    void Finish();
    int WaitTimer() const;

    ServerPanel& m_panel;
    const MonitorInstall& m_install;
    MonitorView& m_view;
    TimerHost& m_timers;
    bool m_active = false;
    bool m_want = false; // the mode the switch goes to
    int m_ticks = 0;
};

} // namespace hvx

#include "core/monitor/ServiceModeSwitch.h"

#include "core/monitor/MonitorCommands.h"

namespace hvx {

namespace {

constexpr int kTimerApacheServiceWait = 41;
constexpr int kTimerMysqlServiceWait = 42;
constexpr unsigned kServiceWaitPollMs = 250;
constexpr int kServiceWaitTicks = static_cast<int>(kServiceStopWaitMs / kServiceWaitPollMs);

} // namespace

ServiceModeSwitch::ServiceModeSwitch(ServerPanel& panel, const MonitorInstall& install,
                                     MonitorView& view, TimerHost& timers)
    : m_panel(panel), m_install(install), m_view(view), m_timers(timers) {}

ServiceModeSwitch::~ServiceModeSwitch() {
    Cancel();
}

int ServiceModeSwitch::WaitTimer() const {
    return m_panel.Which() == MonitorServer::Apache ? kTimerApacheServiceWait
                                                    : kTimerMysqlServiceWait;
}

void ServiceModeSwitch::Cancel() {
    m_timers.KillTimer(WaitTimer());
}

void ServiceModeSwitch::Toggle() {
    if (m_active)
        return;
    CServerControl& server = m_panel.Server();
    m_active = true;
    m_want = !m_panel.ServiceModeShown();
    m_ticks = 0;
    m_panel.ShowServiceMode(m_want);
    m_view.EnableServiceMode(m_panel.Which(), false);
    m_panel.HandMysqlSettings();
    if (server.IsRunning())
        server.Stop();
    if (server.GetState() == Stopped) {
        Finish();
        return;
    }
    // The wait for Stopped runs on the timer host, so the window stays live meanwhile;
    // it gives up after kServiceStopWaitMs.
    m_timers.SetTimer(WaitTimer(), kServiceWaitPollMs, [this] { OnWaitTick(); });
}

void ServiceModeSwitch::OnWaitTick() {
    if (m_panel.State() == Stopped) {
        m_timers.KillTimer(WaitTimer());
        Finish();
        return;
    }
    if (++m_ticks < kServiceWaitTicks)
        return;
    m_timers.KillTimer(WaitTimer());
    Abandon();
    m_install.Say(m_view, MonitorText::ServerDidNotStop, MessageIcon::Exclamation, m_panel.Label());
}

void ServiceModeSwitch::Abandon() {
    m_active = false;
    m_panel.ShowServiceMode(!m_want);
    m_view.EnableServiceMode(m_panel.Which(), true);
}

void ServiceModeSwitch::Finish() {
    CServerControl& server = m_panel.Server();
    const bool before = server.IsServiceMode();
    server.SetServiceMode(m_want);
    const unsigned result = m_want ? server.InstallService() : server.RemoveService();
    if (result != 0) {
        server.SetServiceMode(before);
        Abandon();
        m_install.Say(m_view, MonitorText::ServiceChangeFailed, MessageIcon::Exclamation,
                      m_panel.Label(), std::to_string(result));
        return;
    }
    m_active = false;
    m_view.EnableServiceMode(m_panel.Which(), true);
}

} // namespace hvx

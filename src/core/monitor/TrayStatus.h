#pragma once

#include "core/monitor/MonitorServer.h"
#include "core/servers/ServerState.h"

#include <string>

namespace hvx {

// What the tray icon's badge says about the two servers at a glance.
enum class TrayBadge { BothRunning, OneRunning, NoneRunning, Failure };

// The tray icon's badge and tooltip over the two servers: how many run, and whether one
// failed. A failure shows until that server next runs or is started again, so a start
// that fails while the window is hidden is still seen in the tray afterwards.
class TrayStatus {
public:
    struct Server {
        ServerState state = Stopped;
        bool failed = false;
        std::string stateText; // the state as the window shows it
        std::string reason;    // the failure's reason on one line; empty without one
    };

    // A failure of either server wins; otherwise how many of them run.
    static TrayBadge Decide(const Server& apache, const Server& mysql);

    // The server now shows `state` (as `text`); running or starting again clears its
    // failure.
    void NoteState(MonitorServer server, ServerState state, const std::string& text);
    // The server failed for `reason` (one line).
    void NoteFailure(MonitorServer server, const std::string& reason);

    const Server& Of(MonitorServer server) const {
        return server == MonitorServer::Apache ? m_apache : m_mysql;
    }
    TrayBadge Badge() const { return Decide(m_apache, m_mysql); }
    // `firstLine`, then one line per server: "Apache: <state>", with the reason of a
    // failure still shown (shortened: a tooltip is no message box).
    std::string Tooltip(const std::string& firstLine) const;

    static constexpr std::size_t kReasonMaxChars = 100;

private:
    Server& Of(MonitorServer server) {
        return server == MonitorServer::Apache ? m_apache : m_mysql;
    }

    Server m_apache;
    Server m_mysql;
};

} // namespace hvx

#include "core/headless/MonitorRequestHandler.h"

#include "core/headless/MysqlAddress.h"
#include "core/monitor/MonitorCommands.h"

#include <charconv>
#include <tuple>

namespace hvx {

MonitorRequestHandler::MonitorRequestHandler(CMonitorController& controller, CServerControl& apache,
                                             CServerControl& mysql, std::string installDir, int pid,
                                             bool headless)
    : m_controller(controller), m_apache(apache), m_mysql(mysql),
      m_installDir(std::move(installDir)), m_pid(pid), m_headless(headless) {}

ServerStatus MonitorRequestHandler::StatusOf(MonitorServer server, int state) const {
    const CServerControl& s = server == MonitorServer::Apache ? m_apache : m_mysql;
    ServerStatus status;
    status.state = state;
    status.serviceMode = s.IsServiceMode();
    status.restartPending = s.IsRestartPending();
    status.address = server == MonitorServer::Apache ? m_controller.PageAddress(kCommandHomePage)
                                                     : ReadMysqlAddress(m_installDir);
    return status;
}

MonitorStatus MonitorRequestHandler::Status() const {
    MonitorStatus status;
    status.pid = m_pid;
    status.headless = m_headless;
    status.apache = StatusOf(MonitorServer::Apache, m_apache.GetState());
    status.mysql = StatusOf(MonitorServer::Mysql, m_mysql.GetState());
    if (m_messages)
        std::tie(status.messages, status.lastMessage) = m_messages();
    return status;
}

MonitorRequestHandler::Reply MonitorRequestHandler::Answer(std::string_view request) {
    while (!request.empty() && (request.back() == '\r' || request.back() == ' '))
        request.remove_suffix(1);
    if (request == "status") {
        // What the asker is told is shown (and, without windows, printed) too, so the
        // monitor's own account never skips a state the command line reported.
        m_controller.RefreshStatus();
        return {Status().Format(), {}};
    }
    int command = 0;
    const auto [end, ec] =
        std::from_chars(request.data(), request.data() + request.size(), command);
    if (ec == std::errc() && end == request.data() + request.size() && !request.empty() &&
        command > 0) {
        // The reply goes out before the command runs: a command may open a modal dialog
        // or a message box, and the sender must not wait for the user to close it.
        return {"ok", [this, command] { m_controller.OnCommand(command); }};
    }
    return {"error unknown request", {}};
}

} // namespace hvx

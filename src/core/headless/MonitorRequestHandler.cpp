#include "core/headless/MonitorRequestHandler.h"

#include "core/headless/MysqlAddress.h"
#include "core/https/HttpsConfig.h"
#include "core/monitor/MonitorCommands.h"

#include <charconv>
#include <tuple>

namespace hvx {

namespace {

constexpr std::string_view kCommandLinePrefix = "cli ";

} // namespace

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
    if (server == MonitorServer::Apache) {
        if (const std::string https = HttpsHomeAddress(m_installDir); !https.empty())
            status.address += " and " + https;
    }
    const ServerFailureRecord failure = m_controller.LastFailure(server);
    status.failures = failure.count;
    status.failure = failure.text;
    status.failureKind = std::string(ServerFailureKindWord(failure.last.kind));
    status.failureStands = failure.standing && failure.count > 0;
    status.pid = s.GetProcessInfo().processId;
    if (state == Starting || state == Stopping)
        status.detail = s.GetStatusDetail();
    return status;
}

std::string MonitorRequestHandler::StateLine(MonitorServer server, int state) const {
    return ServerStateLine(server == MonitorServer::Apache ? "apache" : "mysql",
                           StatusOf(server, state));
}

MonitorStatus MonitorRequestHandler::Status() const {
    MonitorStatus status;
    status.pid = m_pid;
    status.headless = m_headless;
    status.installDir = m_installDir;
    status.apache = StatusOf(MonitorServer::Apache, m_apache.GetState());
    status.mysql = StatusOf(MonitorServer::Mysql, m_mysql.GetState());
    if (m_messages)
        std::tie(status.messages, status.lastMessage) = m_messages();
    return status;
}

MonitorRequestHandler::Reply MonitorRequestHandler::Answer(std::string_view request) {
    while (!request.empty() && (request.back() == '\r' || request.back() == ' '))
        request.remove_suffix(1);
    m_controller.PollServersOnce();
    if (request == "watch") {
        Reply reply{"ok", {}};
        reply.follow = {StateLine(MonitorServer::Apache, m_apache.GetState()),
                        StateLine(MonitorServer::Mysql, m_mysql.GetState())};
        reply.watch = true;
        return reply;
    }
    if (request == "status") {
        // What the asker is told is shown (and, without windows, printed) too, so the
        // monitor's own account never skips a state the command line reported.
        m_controller.RefreshStatus();
        return {Status().Format(), {}};
    }
    // "hold apache" / "hold mysql": the command line is about to bring the server where it
    // wants it; whatever it finds, the start-up's auto-start must not act against it.
    if (request == "hold apache" || request == "hold mysql") {
        m_controller.CancelAutoStart(request == "hold apache" ? MonitorServer::Apache
                                                              : MonitorServer::Mysql);
        return {"ok", {}};
    }
    // "update": the updater starts, then the monitor ends (its servers stop), as after a
    // click on the update notice; the updater starts the monitor again when it is done.
    if (request == "update") {
        std::string error;
        if (!m_controller.StartUpdater(error))
            return {"error " + error, {}};
        return {"ok", [this] { m_controller.Quit(0); }};
    }
    // "cli N": command N for the command line, which waits for the outcome itself;
    // "N": command N for the user at the desktop (a second start).
    CommandOrigin origin = CommandOrigin::User;
    if (request.substr(0, kCommandLinePrefix.size()) == kCommandLinePrefix) {
        request.remove_prefix(kCommandLinePrefix.size());
        origin = CommandOrigin::CommandLine;
    }
    int command = 0;
    const auto [end, ec] =
        std::from_chars(request.data(), request.data() + request.size(), command);
    if (ec == std::errc() && end == request.data() + request.size() && !request.empty() &&
        command > 0) {
        // The reply goes out before the command runs, and the command runs later, from
        // the event loop: a command may open a modal dialog or a message box, and neither
        // the sender nor the channel may wait inside it.
        return {"ok", [this, command, origin] { m_controller.OnCommand(command, origin); }};
    }
    return {"error unknown request", {}};
}

} // namespace hvx

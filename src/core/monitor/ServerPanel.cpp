#include "core/monitor/ServerPanel.h"

#include "core/common/MessageLine.h"
#include "core/config/IniKeys.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"
#include "core/servers/CMySQLServer.h"

namespace hvx {

namespace {

// The report of a server that ended right after its start waits for the timer host.
constexpr int kTimerApacheStartFailed = 43;
constexpr int kTimerMysqlStartFailed = 44;
constexpr unsigned kReportDelayMs = 10;

unsigned StateString(ServerState state) {
    switch (state) {
    case Running:
        return kStringRunning;
    case Stopped:
        return kStringStopped;
    case Starting:
        return kStringStarting;
    case Stopping:
        return kStringStopping;
    }
    return 0;
}

} // namespace

ServerPanel::ServerPanel(MonitorServer which, CServerControl& server, CMySQLServer* mysql,
                         Parts parts)
    : m_which(which), m_server(server), m_mysql(mysql), m_parts(std::move(parts)) {}

ServerPanel::~ServerPanel() {
    Unwatch();
}

const char* ServerPanel::Label() const {
    return m_which == MonitorServer::Apache ? "Apache" : "MySQL";
}

int ServerPanel::StartFailedTimer() const {
    return m_which == MonitorServer::Apache ? kTimerApacheStartFailed : kTimerMysqlStartFailed;
}

void ServerPanel::Watch(std::function<void()> onEvent) {
    m_watching = true;
    m_server.SetStateListener(std::move(onEvent));
    m_server.SetEndListener([this] { OnEnded(); });
}

void ServerPanel::Unwatch() {
    if (!m_watching)
        return;
    m_watching = false;
    m_parts.timers.KillTimer(StartFailedTimer());
    m_server.SetStateListener(nullptr);
    m_server.SetEndListener(nullptr);
}

// The server ended on its own. One that ended right after its start did not start: that is
// said, with its reason, from the timer host, so the poller that noticed never waits for
// a message box. Any other end shows at the next refresh.
void ServerPanel::OnEnded() {
    if (!m_watching || !m_server.EndedRightAfterStart())
        return;
    const int timer = StartFailedTimer();
    m_parts.timers.SetTimer(timer, kReportDelayMs, [this, timer] {
        m_parts.timers.KillTimer(timer);
        if (!m_watching)
            return;
        ServerFailure failure = m_server.EndedAtStartFailure();
        std::string text = LoadLangString(
            m_which == MonitorServer::Apache ? kStringApacheStartError : kStringMysqlStartError);
        if (!failure.detail.empty())
            text += "\n\n" + failure.detail;
        ReportFailure(failure, text);
    });
}

void ServerPanel::SetUpServiceMode(bool servicesAvailable, const std::string& why) {
    if (!servicesAvailable) {
        m_server.SetServiceMode(false);
        m_parts.view.EnableServiceMode(m_which, false);
        m_parts.view.SetServiceModeTip(m_which, why);
        return;
    }
    if (m_server.ReadStartType() > 1) {
        m_server.SetServiceMode(true);
        m_serviceModeShown = true;
    }
}

void ServerPanel::ShowServiceMode(bool on) {
    m_serviceModeShown = on;
    m_parts.view.ShowServiceMode(m_which, on);
}

void ServerPanel::Refresh() {
    const ServerState state = m_server.GetState();
    if (m_which == MonitorServer::Apache) {
        if (state == Stopped)
            m_listenPort.reset();
        else if (!m_listenPort) // taken over: its file's port is our best guess
            m_listenPort = m_parts.install.ApachePort();
    }
    MonitorView& view = m_parts.view;
    // What the server says it is doing on its way up or down follows the state's own text
    // ("Stopping... (Shutdown in progress)"); the server clears it once it has arrived.
    const std::string& detail = m_server.GetStatusDetail();
    const bool stateChanged = static_cast<int>(state) != m_stateShown;
    if (stateChanged || detail != m_detailShown) {
        if (const unsigned id = StateString(state); id != 0) {
            m_stateText = LoadLangString(id);
            if (!detail.empty())
                m_stateText += " (" + detail + ")";
            view.ShowServerState(m_which, state, m_stateText);
            if (stateChanged)
                view.EnableStartStop(m_which, state == Running || state == Stopped);
        }
        m_stateShown = static_cast<int>(state);
        m_detailShown = detail;
        if (state == Running)
            m_failures.standing = false;
        if (m_parts.shown)
            m_parts.shown(m_which, state);
    }
    // The captions only change with the running flag (the language is fixed for the
    // program's life), so the texts are fetched only then: an idle tick reads no file.
    const bool running = m_server.IsRunning();
    if (static_cast<int>(running) != m_captionsShown) {
        view.SetServerButtons(m_which, LoadLangString(running ? kStringStop : kStringStart),
                              LoadLangString(kStringRestart));
        m_captionsShown = static_cast<int>(running);
    }
    view.EnableRestart(m_which, running);
    view.ShowServiceMode(m_which, m_serviceModeShown);
}

void ServerPanel::ReportStopFailure() {
    if (m_server.GetStopFailure().empty())
        return;
    const std::string reason = m_server.GetStopFailure();
    m_server.ClearStopFailure();
    ServerFailure failure{ServerFailure::Kind::StopRefused, 0, m_server.GetPort()};
    failure.detail = reason;
    ReportFailure(failure, reason);
}

// A failure of a server the user has to hear about: recorded for the command line, and
// shown in a box unless the command line asked for what failed (it repeats the reason
// itself, and a box nobody asked for would wait on the desktop).
void ServerPanel::ReportFailure(const ServerFailure& failure, const std::string& text) {
    ++m_failures.count;
    m_failures.text = MessageOnOneLine(text);
    m_failures.last = failure;
    m_failures.standing = true;
    if (m_parts.failed)
        m_parts.failed(m_which);
    if (m_commandLineOwns)
        m_parts.view.NoteFailure(text);
    else
        m_parts.view.ShowMessage(LoadLangString(kStringCaption), text, MessageIcon::Exclamation);
}

void ServerPanel::RunAutoStart() {
    if (!m_autoStartPending)
        return;
    m_autoStartPending = false;
    if (!m_server.IsRunning())
        Start();
}

bool ServerPanel::CanStartStop() const {
    const ServerState state = m_server.GetState();
    return state == Running || state == Stopped;
}

void ServerPanel::NoteCommandOrigin(CommandOrigin origin) {
    m_commandLineOwns = origin == CommandOrigin::CommandLine;
}

// Every start of the server goes through here: Apache's port is noted as it starts.
unsigned ServerPanel::Start() {
    // A new start: the last failure no longer stands (this start's own failure sets it
    // again, though the server stays Starting until the poll finds it gone).
    m_failures.standing = false;
    if (m_which == MonitorServer::Apache)
        m_listenPort = m_parts.install.ApachePort();
    const unsigned result = m_server.Start();
    if (m_which == MonitorServer::Apache && m_server.GetState() == Stopped)
        m_listenPort.reset();
    return result;
}

void ServerPanel::HandMysqlSettings() {
    if (m_mysql == nullptr)
        return;
    m_mysql->SetOptions(m_parts.install.MysqlOptions());
    m_mysql->SetRootPassword(m_parts.install.MysqlRootPassword(ini::kDefaultPassword));
}

void ServerPanel::StartStop() {
    HandMysqlSettings();
    if (m_server.IsRunning()) {
        if (const unsigned result = m_server.Stop(); result != 0) {
            ReportFailure(
                {ServerFailure::Kind::StopRefused, result, m_server.GetPort()},
                m_parts.install.Text(MonitorText::StopFailed, Label(), std::to_string(result)));
        }
        return;
    }
    if (const unsigned result = Start(); result != 0)
        ReportStartFailure(result);
}

void ServerPanel::Restart() {
    HandMysqlSettings();
    if (!m_server.IsRunning())
        return;
    if (const unsigned result = m_server.Stop(); result != 0) {
        ReportFailure(
            {ServerFailure::Kind::StopRefused, result, m_server.GetPort()},
            m_parts.install.Text(MonitorText::StopFailed, Label(), std::to_string(result)));
        return;
    }
    m_server.SetRestartPending(true);
}

void ServerPanel::StartIfRestartPending() {
    if (m_server.GetState() == Stopped && m_server.IsRestartPending()) {
        m_server.SetRestartPending(false);
        Start();
    }
}

void ServerPanel::StopForExit() {
    if (m_server.IsServiceMode() || !m_server.IsRunning())
        return;
    if (m_mysql != nullptr)
        m_mysql->SetRootPassword(m_parts.install.MysqlRootPassword(""));
    m_server.Stop();
}

std::string ServerPanel::ListenPort() const {
    if (m_listenPort && m_server.GetState() != Stopped)
        return *m_listenPort;
    return m_parts.install.ApachePort();
}

std::string ServerPanel::StartFailureReason(ServerFailure& failure) {
    const MonitorInstall& install = m_parts.install;
    const std::string port = std::to_string(failure.port);
    switch (failure.kind) {
    case ServerFailure::Kind::PortTaken: {
        const PortOwner owner = m_parts.network.FindPortOwner(failure.port);
        failure.owner = owner.name;
        if (owner.processId != 0)
            failure.owner += (failure.owner.empty() ? "pid " : " (pid ") +
                             std::to_string(owner.processId) + (failure.owner.empty() ? "" : ")");
        if (!failure.owner.empty())
            return install.Text(MonitorText::PortOwner, port, failure.owner);
        // Apache's own message names the port; MySQL's does not.
        return m_which == MonitorServer::Mysql ? install.Text(MonitorText::PortInUse, port)
                                               : std::string();
    }
    case ServerFailure::Kind::NoRights:
        if (failure.port > 0 && failure.port < 1024)
            return install.Text(MonitorText::PortNeedsRights, port);
        break;
    case ServerFailure::Kind::ProgramMissing:
        return install.Text(MonitorText::ServerProgramMissing) + " " +
               install.Text(MonitorText::ErrorCode, std::to_string(failure.code));
    default:
        break;
    }
    return install.Text(MonitorText::ErrorCode, std::to_string(failure.code));
}

void ServerPanel::ReportStartFailure(unsigned result) {
    ServerFailure failure = m_server.GetStartFailure();
    if (!failure) // a server that did not say why: the number is all there is
        failure = {result == 1 ? ServerFailure::Kind::PortTaken : ServerFailure::Kind::Other,
                   result, m_server.GetPort()};
    std::string text;
    if (m_which == MonitorServer::Apache)
        text = LoadLangString(failure.kind == ServerFailure::Kind::PortTaken
                                  ? kStringApachePortError
                                  : kStringApacheStartError);
    else
        text = LoadLangString(kStringMysqlStartError);
    if (const std::string reason = StartFailureReason(failure); !reason.empty())
        text += "\n\n" + reason;
    ReportFailure(failure, text);
}

} // namespace hvx

#include "host/MonitorProcessHooks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <csignal>

namespace hvx {

namespace {

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        break;
    }
    return "a signal";
}

} // namespace

MonitorProcessHooks::MonitorProcessHooks(CMonitorController& controller, CServerControl& apache,
                                         CServerControl& mysql, SingleInstanceChannel& channel,
                                         std::string installDir, bool headless, LineSink notes,
                                         QObject* parent)
    : QObject(parent), m_controller(controller), m_channel(channel),
      m_requests(controller, apache, mysql, std::move(installDir),
                 int(QCoreApplication::applicationPid()), headless),
      m_signals({SIGTERM, SIGINT, SIGHUP}), m_notes(std::move(notes)) {
    // A reader of the monitor's output that goes away ("Halvex5 --headless | head") must
    // not end it without its shutdown: a failed write is harmless, a SIGPIPE is not.
    std::signal(SIGPIPE, SIG_IGN);
    m_channel.SetRequestHandler([this](std::string_view request) {
        MonitorRequestHandler::Reply reply = m_requests.Answer(request);
        // Say which commands came from outside (a second start, the command line).
        if (reply.then && m_notes)
            m_notes("command " + std::string(request) + " received");
        return reply;
    });
    // Every change of a server's state goes to the command lines that watch ("--watch").
    controller.AddStateObserver(
        [self = QPointer<MonitorProcessHooks>(this)](MonitorServer server, ServerState state) {
            if (self)
                self->m_channel.Push(self->m_requests.StateLine(server, state));
        });
    connect(&m_signals, &UnixSignalNotifier::signalReceived, this, [this](int signalNumber) {
        Quit(std::string(SignalName(signalNumber)) + " received");
    });
    // However the loop ends (quit from elsewhere, the platform closing down), console
    // servers are not left behind. Shutdown runs once.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { m_controller.Shutdown(); });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The desktop session ends (log out, power off).
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { Quit("the desktop session ends"); });
    }
}

MonitorProcessHooks::~MonitorProcessHooks() {
    m_channel.SetRequestHandler(nullptr);
}

void MonitorProcessHooks::Quit(std::string_view why) {
    if (m_controller.IsShutDown())
        return;
    if (m_notes)
        m_notes(std::string(why) + "; stopping the servers");
    m_controller.Quit(0);
}

} // namespace hvx

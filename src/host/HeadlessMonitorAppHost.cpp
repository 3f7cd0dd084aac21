#include "host/HeadlessMonitorAppHost.h"

#include "core/common/PrintLine.h"
#include "core/headless/MonitorCommandLine.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/CMonitorController.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/servers/ServerStopWait.h"
#include "host/MonitorProcessHooks.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace hvx {

HeadlessMonitorAppHost::HeadlessMonitorAppHost(Platform platform, SingleInstanceChannel& channel)
    : m_platform(std::move(platform)), m_channel(channel),
      m_view([](std::string_view line) { PrintLine(stdout, line); },
             [](int exitCode) {
                 // Queued: a quit asked for before the loop runs (a failed start-up check) must
                 // still end it.
                 QMetaObject::invokeMethod(
                     QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
                     Qt::QueuedConnection);
             }) {}

void HeadlessMonitorAppHost::ShowMessage(std::string_view caption, std::string_view text,
                                         MessageIcon icon) {
    m_view.ShowMessage(caption, text, icon);
}

std::string HeadlessMonitorAppHost::ProgramPath() {
    return m_platform.programPath;
}

std::string HeadlessMonitorAppHost::SystemLocale() {
    return m_platform.locale;
}

bool HeadlessMonitorAppHost::AcquireSingleInstance() {
    return m_channel.Acquire();
}

// A second monitor without windows has nothing to show: it says where the first one is.
void HeadlessMonitorAppHost::ShowRunningInstance() {
    m_foundAnother = true;
    std::fprintf(stderr,
                 "Halvex5: a monitor already runs for this install directory (%s); "
                 "'Halvex5 --status' shows its servers\n",
                 LangInstallDir().c_str());
}

int HeadlessMonitorAppHost::RunMainWindow() {
    const std::string installDir = LangInstallDir();
    CApacheServer apache(m_platform.servers, installDir);
    CMySQLServer mysql(m_platform.servers, installDir);
    MonitorParts parts{installDir,
                       {},
                       apache,
                       mysql,
                       m_timers,
                       m_platform.shell,
                       m_platform.processes,
                       m_platform.network,
                       m_platform.http,
                       m_platform.requests,
                       m_view,
                       m_platform.servicesAvailable,
                       m_platform.autoStartServers};
    // A language change: the monitor starts again once this one has let go of its channel.
    if (m_platform.relaunch)
        parts.relaunch = [] { return true; };
    CMonitorController controller(parts);
    MonitorProcessHooks hooks(controller, apache, mysql, m_channel, installDir, true,
                              [this](std::string_view note) { m_view.Print("", note); });
    hooks.Requests().SetMessageSource([this] {
        return std::pair<unsigned, std::string>(m_view.MessageCount(), m_view.LastMessage());
    });
    controller.SetStateObserver([this, &hooks](MonitorServer server, ServerState state) {
        PrintLine(stdout, hooks.Requests().StateLine(server, state));
    });

    PrintLine(stdout, MonitorVersionText().substr(0, MonitorVersionText().size() - 1) + " in " +
                          installDir + ", pid " +
                          std::to_string(QCoreApplication::applicationPid()));
    // A failed start-up check (a configuration file missing) has printed its message and
    // asked to quit; without windows the exit status says so too.
    const bool started = controller.OnInitDialog();
    const int code = QCoreApplication::exec();
    controller.Shutdown();
    m_platform.requests.CancelAll();
    if (controller.KeepsServersRunning()) {
        // The next monitor takes the servers over: hand it the channel, then start it.
        m_channel.Release();
        std::string error;
        if (m_platform.relaunch(error)) {
            PrintLine(stdout, "monitor starting again; the servers keep running");
        } else {
            PrintLine(stdout,
                      "the monitor cannot start again (" + error +
                          "); the servers keep running: 'Halvex5 --headless' takes them over");
        }
        PrintLine(stdout, "monitor stopped");
        return code;
    }
    // Whoever ran "Halvex5 --headless" (a terminal, a service manager, a script) may rely
    // on the servers being gone when it returns: wait, bounded, for the stops it asked
    // for, and end by signal what would not stop.
    ExitStopLimits limits;
    limits.gracefulMs = kStopWaitMs;
    const auto left = FinishServersForExit({&apache, &mysql}, m_platform.processes, limits,
                                           [](std::string_view note) { PrintLine(stdout, note); });
    for (const std::string& name : left)
        PrintLine(stdout, name + ": would not stop; it is still running");
    if (apache.IsServiceMode() && apache.IsRunning())
        PrintLine(stdout, "apache: left running by the service manager");
    if (mysql.IsServiceMode() && mysql.IsRunning())
        PrintLine(stdout, "mysql: left running by the service manager");
    PrintLine(stdout, "monitor stopped");
    return started ? code : kExitNotReached;
}

void HeadlessMonitorAppHost::LogNote(std::string_view note) {
    PrintNote(note);
}

} // namespace hvx

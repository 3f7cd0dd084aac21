#include "host/HeadlessMonitorAppHost.h"

#include "core/common/PrintLine.h"
#include "core/headless/MonitorCommandLine.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/CMonitorController.h"
#include "core/monitor/MonitorRunEnd.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/sites/SitesMenu.h"
#include "core/sites/SitesWatcher.h"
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
                       m_platform.autoStartServers,
                       // A language change: the monitor starts again once this one has let
                       // go of its channel.
                       static_cast<bool>(m_platform.relaunch)};
    SitesMenu sitesMenu(installDir);
    parts.sites = &sitesMenu;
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
    // The folders of htdocs/ as sites, once the configuration is known to be there.
    QtTimerHost sitesTimers;
    SitesWatcher sites({installDir, m_platform.servers.processes, sitesTimers,
                        m_platform.servers.events, m_platform.servers.fdWatch,
                        [&apache] { return apache.GetState(); },
                        [](const std::string& line) { PrintLine(stdout, line); },
                        [](const std::string& line) { PrintLine(stdout, line); }});
    if (started)
        sites.Start();
    const int code = QCoreApplication::exec();
    sites.Stop();
    m_platform.requests.CancelAll();
    // Whoever ran "Halvex5 --headless" (a terminal, a service manager, a script) may rely
    // on the servers being gone when it returns: the stops it asked for are waited for
    // (bounded), and what would not stop is ended by signal. A language change hands the
    // servers to the next monitor instead.
    ExitStopLimits limits;
    limits.gracefulMs = kStopWaitMs;
    const MonitorRunEnd end =
        MonitorRunEnd::Finish(controller, apache, mysql, m_platform.processes, limits,
                              {[this] { m_channel.Release(); }, m_platform.relaunch,
                               [](std::string_view note) { PrintLine(stdout, note); }});
    if (end.way != MonitorRunEnd::Way::ServersStopped) {
        if (end.way == MonitorRunEnd::Way::Relaunched) {
            PrintLine(stdout, "monitor starting again; the servers keep running");
        } else {
            PrintLine(stdout,
                      "the monitor cannot start again (" + end.error +
                          "); the servers keep running: 'Halvex5 --headless' takes them over");
        }
        PrintLine(stdout, "monitor stopped");
        return code;
    }
    for (const std::string& name : end.left)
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

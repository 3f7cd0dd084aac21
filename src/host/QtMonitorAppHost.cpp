#include "host/QtMonitorAppHost.h"

#include "core/common/PrintLine.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileReadScope.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/CMonitorController.h"
#include "core/monitor/MonitorCommands.h"
#include "core/monitor/MonitorRunEnd.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/sites/SitesMenu.h"
#include "core/sites/SitesWatcher.h"
#include "platform/posix/ReleaseFreeHeap.h"
#include "ui/common/QtRequestRunner.h"
#include "ui/common/QtTimerHost.h"
#include "ui/monitor/CMonitorDlg.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace hvx {

namespace {

SingleInstanceChannel* OwnChannelIfNone(SingleInstanceChannel* given,
                                        std::unique_ptr<SingleInstanceChannel>& own) {
    if (given != nullptr)
        return given;
    own = std::make_unique<SingleInstanceChannel>(QStringLiteral("Halvex5"));
    return own.get();
}

} // namespace

QtMonitorAppHost::QtMonitorAppHost(QtMonitorWiring wiring)
    : m_wiring(std::move(wiring)), m_channel(*OwnChannelIfNone(m_wiring.channel, m_ownChannel)) {}

QtMonitorAppHost::~QtMonitorAppHost() = default;

void QtMonitorAppHost::ShowMessage(std::string_view caption, std::string_view text,
                                   MessageIcon icon) {
    m_messages.ShowMessage(caption, text, icon);
}

std::string QtMonitorAppHost::ProgramPath() {
    return m_wiring.programPath ? m_wiring.programPath() : std::string();
}

std::string QtMonitorAppHost::SystemLocale() {
    return m_wiring.systemLocale ? m_wiring.systemLocale() : std::string();
}

// The flat menu look is a Qt style applied per menu; there is no global hook to install.
void QtMonitorAppHost::InstallMenuHook() {}

void QtMonitorAppHost::RemoveMenuHook() {}

bool QtMonitorAppHost::AcquireSingleInstance() {
    return m_channel.Acquire();
}

// A second start hands the command that shows the window to the first monitor.
void QtMonitorAppHost::ShowRunningInstance() {
    m_channel.SendCommand(kCommandShowMonitor);
}

int QtMonitorAppHost::RunMainWindow() {
    const std::string installDir = LangInstallDir();
    // Declared in the order they must end in reverse: the controller goes first, then the
    // request runner (it waits for a running request), the timers, the window, the servers.
    CApacheServer apache(m_wiring.servers, installDir);
    CMySQLServer mysql(m_wiring.servers, installDir);
    m_window = std::make_unique<CMonitorDlg>();
    m_messages.SetOwner(m_window.get());
    QtTimerHost timers;
    QtRequestRunner requests;
    MonitorParts parts{installDir,
                       std::string(),
                       apache,
                       mysql,
                       timers,
                       m_wiring.shell,
                       m_wiring.processes,
                       m_wiring.network,
                       m_wiring.http,
                       requests,
                       *m_window,
                       m_wiring.servers.handles.HasServiceManager(),
                       m_wiring.autoStartServers,
                       static_cast<bool>(m_wiring.relaunch)};
    SitesMenu sitesMenu(installDir);
    parts.sites = &sitesMenu;
    auto controller = std::make_unique<CMonitorController>(parts);
    CMonitorDlg& window = *m_window;
    CMonitorController& c = *controller;

    if (m_wiring.autostart)
        window.EnableSettings(installDir, m_wiring.processes, m_wiring.shell, *m_wiring.autostart);
    window.SetContextMenuSource([&c] { return c.BuildContextMenu(); });
    window.SetTrayMenuSource([&c] { return c.BuildTrayMenu(); });
    QObject::connect(&window, &CMonitorDlg::commandIssued, &window,
                     [&c](int command) { c.OnCommand(command); });
    QObject::connect(&window, &CMonitorDlg::trayActivated, &window, [&c] { c.OnTrayActivated(); });
    QObject::connect(&window, &CMonitorDlg::notifierClicked, &window,
                     [&c] { c.OnNotifierClick(); });
    QObject::connect(&m_channel, &SingleInstanceChannel::commandReceived, &window,
                     [&c](int command) {
                         // Headless runs have no one to look: say what arrived.
                         if (QtMessageSink::IsHeadless())
                             std::fprintf(stderr, "command %d received\n", command);
                         c.OnCommand(command);
                     });
    // However the loop ends (command 134, the end of the desktop session, a signal that
    // quits the application), console servers are stopped on the way out.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&c] { c.Shutdown(); });
    if (m_wiring.onController)
        m_wiring.onController(c, apache, mysql, true);

    // Closing or hiding a window never ends the program (the window hides in the tray,
    // and a message box may close while it is hidden); only Quit does.
    QApplication::setQuitOnLastWindowClosed(false);
    // False for a missing configuration file: the message has been shown, no server
    // starts, and the Quit it asked for ends the loop at once. The start-up steps read
    // Halvex5.ini from one read of it.
    bool ready = false;
    {
        const ProfileReadScope oneRead(IniPath(installDir));
        ready = c.OnInitDialog();
    }
    if (ready) {
        window.show();
        // Start-up's work (the walk over every process, the fonts, the tray icon) is over
        // within a second; what it left free goes back to the system then.
        QTimer::singleShot(1000, &window, [] { ReleaseFreeHeap(); });
    }
    // The folders of htdocs/ as sites, once the configuration is known to be there.
    QtTimerHost sitesTimers;
    SitesWatcher sites({installDir, m_wiring.servers.processes, sitesTimers,
                        m_wiring.servers.events, m_wiring.servers.fdWatch,
                        [&apache] { return apache.GetState(); },
                        [this](const std::string& line) { LogNote(line); },
                        [this, &window](const std::string& line) {
                            LogNote(line);
                            window.ShowNote(line);
                        }});
    if (ready)
        sites.Start();
    const int code = QApplication::exec();
    sites.Stop();
    const auto say = PrintNote;
    // The monitor ends after its console servers, not before; a language change hands them
    // to the next monitor instead.
    const MonitorRunEnd end =
        MonitorRunEnd::Finish(c, apache, mysql, m_wiring.processes, ExitStopLimits{},
                              {[this] { m_channel.Release(); }, m_wiring.relaunch, say});
    if (end.way == MonitorRunEnd::Way::RelaunchFailed)
        say("cannot start the monitor again (" + end.error + "); the servers keep running");
    if (m_wiring.onController)
        m_wiring.onController(c, apache, mysql, false);
    QObject::disconnect(&m_channel, nullptr, &window, nullptr);
    requests.CancelAll();
    controller.reset();
    m_messages.SetOwner(nullptr);
    m_window.reset();
    return code;
}

void QtMonitorAppHost::LogNote(std::string_view note) {
    PrintNote(note);
}

} // namespace hvx

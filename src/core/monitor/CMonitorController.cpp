#include "core/monitor/CMonitorController.h"

#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"
#include "core/lang/LanguageSwitch.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/DesktopActions.h"
#include "core/monitor/MonitorInstall.h"
#include "core/monitor/MonitorMenus.h"
#include "core/monitor/MonitorSettings.h"
#include "core/monitor/OnlineServices.h"
#include "core/monitor/ServerPanel.h"
#include "core/monitor/ServiceModeSwitch.h"
#include "core/monitor/TrayStatus.h"

#include <array>
#include <filesystem>
#include <optional>
#include <utility>

namespace hvx {

namespace {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The server a start, stop or restart command (or a service-mode check box) is about.
std::optional<MonitorServer> ServerOfCommand(int command) {
    switch (command) {
    case kCommandApacheStartStop:
    case kCommandApacheRestart:
    case kCommandApacheServiceMode:
        return MonitorServer::Apache;
    case kCommandMysqlStartStop:
    case kCommandMysqlRestart:
    case kCommandMysqlServiceMode:
        return MonitorServer::Mysql;
    default:
        return std::nullopt;
    }
}

bool IsServiceModeCommand(int command) {
    return command == kCommandApacheServiceMode || command == kCommandMysqlServiceMode;
}

bool IsKnownCommand(int command) {
    switch (command) {
    case kCommandApacheStartStop:
    case kCommandApacheRestart:
    case kCommandSettings:
    case kCommandMysqlStartStop:
    case kCommandMysqlRestart:
    case kCommandHide:
    case kCommandUpdateHalvexnet:
    case kCommandUpdateDnip:
    case kCommandShowMonitor:
    case kCommandServerSettings:
    case kCommandExit:
    case kCommandPhpExtensions:
    case kCommandApacheServiceMode:
    case kCommandMysqlServiceMode:
        return true;
    default:
        return DesktopActions::Handles(command) || FindLanguageCommand(command).has_value();
    }
}

} // namespace

struct CMonitorController::Impl {
    Impl(CMonitorController& owner, MonitorParts p)
        : self(owner), parts(std::move(p)), view(parts.view), install(parts.installDir, parts.lang),
          apache(MonitorServer::Apache, parts.apache, nullptr, PanelParts()),
          mysql(MonitorServer::Mysql, parts.mysql, &parts.mysql, PanelParts()),
          apacheSwitch(apache, install, view, parts.timers),
          mysqlSwitch(mysql, install, view, parts.timers),
          online({install, view, parts.timers, parts.requests, parts.processes, parts.network,
                  parts.http, [this] { self.Quit(0); }}),
          desktop(install, parts.shell, view, parts.servicesAvailable,
                  [this] { return apache.ListenPort(); }) {}

    ServerPanel::Parts PanelParts() {
        return {install,
                view,
                parts.timers,
                parts.network,
                [this](MonitorServer server, ServerState state) { OnStateShown(server, state); },
                [this](MonitorServer server) { OnFailureNoted(server); }};
    }

    CMonitorController& self;
    MonitorParts parts;
    MonitorView& view;
    MonitorInstall install;
    ServerPanel apache;
    ServerPanel mysql;
    ServiceModeSwitch apacheSwitch;
    ServiceModeSwitch mysqlSwitch;
    OnlineServices online;
    DesktopActions desktop;
    MonitorSettings settings;

    bool hasTray = false;
    TrayStatus trayStatus;
    std::optional<std::pair<TrayBadge, std::string>> trayShown; // what the view was last sent
    int trayTries = 0;
    bool noTraySaid = false;
    bool initialised = false;
    bool shutDown = false;
    bool firstPollDone = false; // the first look for servers left running has been taken
    // The end leaves console servers running for the monitor that follows (a language
    // change starts the monitor again, which takes them over).
    bool keepServersRunning = false;
    std::vector<StateObserver> observers;

    ServerPanel& Panel(MonitorServer which) {
        return which == MonitorServer::Apache ? apache : mysql;
    }
    const ServerPanel& Panel(MonitorServer which) const {
        return which == MonitorServer::Apache ? apache : mysql;
    }
    ServiceModeSwitch& SwitchOf(MonitorServer which) {
        return which == MonitorServer::Apache ? apacheSwitch : mysqlSwitch;
    }
    const ServiceModeSwitch& SwitchOf(MonitorServer which) const {
        return which == MonitorServer::Apache ? apacheSwitch : mysqlSwitch;
    }

    void OnStateShown(MonitorServer server, ServerState state) {
        trayStatus.NoteState(server, state, Panel(server).StateText());
        // A start refused at once leaves the server Starting until the poll finds it gone:
        // that Starting, shown first, is no new start, and the failure keeps showing.
        if (const ServerFailureRecord& failure = Panel(server).LastFailure();
            failure.standing && !std::as_const(trayStatus).Of(server).failed)
            trayStatus.NoteFailure(server, failure.text);
        ShowTrayStatus();
        for (const StateObserver& observer : observers) {
            if (observer)
                observer(server, state);
        }
    }

    void OnFailureNoted(MonitorServer server) {
        trayStatus.NoteFailure(server, Panel(server).LastFailure().text);
        ShowTrayStatus();
    }

    // The tray's badge and tooltip, when either changed.
    void ShowTrayStatus() {
        const TrayBadge badge = trayStatus.Badge();
        std::string tooltip = trayStatus.Tooltip(LoadLangString(kStringCaption));
        if (trayShown && badge == trayShown->first && tooltip == trayShown->second)
            return;
        view.ShowTrayStatus(badge, tooltip);
        trayShown.emplace(badge, std::move(tooltip));
    }

    // --- start-up -----------------------------------------------------------------------
    bool InstallIsComplete() const {
        for (const char* format : {fmt::kHttpdConf, fmt::kModPhpConf, fmt::kModCgiPhpConf,
                                   fmt::kHostsConf, fmt::kPhpIni}) {
            if (!FileExists(FormatPath(format, install.Dir())))
                return false;
        }
        return true;
    }

    bool OnInitDialog() {
        if (!InstallIsComplete()) {
            view.ShowMessage(LoadLangString(kStringCaption), LoadLangString(kStringConfigMissing),
                             MessageIcon::Stop);
            shutDown = true; // nothing was started, nothing to stop
            view.Quit(0);
            return false;
        }
        settings = MonitorSettings::Load(install.IniPath());
        apache.SetAutoStart(parts.autoStartServers && settings.autoStartApache);
        mysql.SetAutoStart(parts.autoStartServers && settings.autoStartMysql);
        online.Start(settings.localVersion);
        view.SetWindowTitle(LoadLangString(kStringCaption));
        const std::string why =
            parts.servicesAvailable ? std::string() : install.Text(MonitorText::NoServiceManager);
        apache.SetUpServiceMode(parts.servicesAvailable, why);
        mysql.SetUpServiceMode(parts.servicesAvailable, why);
        // A server's event (its end, its readiness) is shown at once, not at the next tick.
        apache.Watch([this] { OnServerStateEvent(); });
        mysql.Watch([this] { OnServerStateEvent(); });
        mysql.HandMysqlSettings();

        // Without a tray the window keeps all of its work; the icon is tried again for a
        // while, as a panel started after the monitor may bring one.
        if (!TryAddTray())
            parts.timers.SetTimer(kTimerTrayRetry, kTrayRetryIntervalMs, [this] { OnTrayRetry(); });

        // A server of this install that an earlier monitor left running is taken over on
        // the first turn of the event loop, once the window is up (the search reads every
        // process), and before any request is answered (PollServersOnce), not at the
        // poller's first pass, when a stop asked for in between would find it "Stopped".
        RefreshStatus();
        parts.timers.SetTimer(kTimerFirstPoll, 0, [this] { PollServersOnce(); });
        view.CreateNotifiers(NotifierLook{});
        online.ScheduleVersionCheck();
        parts.timers.SetTimer(kTimerStartup, kStartupDelayMs, [this] { OnStartupTimer(); });
        parts.timers.SetTimer(kTimerRefresh, kRefreshIntervalMs, [this] { OnRefreshTimer(); });
        initialised = true;
        return true;
    }

    bool TryAddTray() {
        hasTray = view.AddTrayIcon(LoadLangString(kStringCaption), LoadLangString(kStringCaption),
                                   LoadLangString(kStringTrayBalloon), 10);
        return hasTray;
    }

    void OnTrayRetry() {
        ++trayTries;
        if (TryAddTray()) {
            parts.timers.KillTimer(kTimerTrayRetry);
            return;
        }
        if (trayTries >= kTrayRetries) {
            parts.timers.KillTimer(kTimerTrayRetry);
            if (!noTraySaid) {
                noTraySaid = true;
                install.Say(view, MonitorText::NoTray, MessageIcon::Information);
            }
        }
    }

    // --- status and timers --------------------------------------------------------------
    void RefreshStatus() {
        apache.Refresh();
        mysql.Refresh();
        apache.ReportStopFailure();
        mysql.ReportStopFailure();
    }

    void PollServersOnce() {
        if (firstPollDone || shutDown)
            return;
        firstPollDone = true;
        parts.timers.KillTimer(kTimerFirstPoll);
        parts.apache.PollStatus();
        parts.mysql.PollStatus();
        RefreshStatus();
    }

    // Timer 10, once: the version label, the accounts' names, the auto-starts (only what
    // nobody has started or stopped since the monitor began), the tray, the DDNS timer.
    void OnStartupTimer() {
        parts.timers.KillTimer(kTimerStartup);
        view.ShowVersion("Ver:" + settings.localVersion);
        online.ShowServiceNames();
        apache.RunAutoStart();
        mysql.RunAutoStart();
        if (settings.autoTray)
            HideToTray();
        if (settings.ddnsAutoUpdate)
            online.StartAutoUpdate(settings.ddnsAutoTime);
    }

    // Timer 20, every second: a restart's start once its stop is done, then the status.
    void OnRefreshTimer() {
        apache.StartIfRestartPending();
        mysql.StartIfRestartPending();
        RefreshStatus();
    }

    void OnServerStateEvent() {
        if (shutDown || !initialised)
            return;
        OnRefreshTimer();
    }

    // --- settings -----------------------------------------------------------------------
    // What a running Apache read when it started: its configuration as the settings pages
    // write it, and PHP.INI (PHP runs as FastCGI beside Apache and reads it at its start).
    std::string ApacheConfiguration() const {
        std::string all;
        for (const char* format :
             {fmt::kHttpdConf, fmt::kModPhpConf, fmt::kModCgiPhpConf, fmt::kPhpIni})
            all += ReadFileBytes(FormatPath(format, install.Dir())).value_or(std::string()) + '\0';
        return all;
    }

    // The sheet writes the files; what it changed for Apache or PHP applies only when
    // Apache restarts, so a running Apache is offered that restart at once.
    void OpenSettings() {
        const std::string before = ApacheConfiguration();
        view.OpenSettingsSheet(0);
        if (shutDown || !apache.IsRunning() || ApacheConfiguration() == before)
            return;
        if (view.AskYesNo(LoadLangString(kStringCaption),
                          install.Text(MonitorText::RestartApacheNow, apache.ListenPort())))
            apache.Restart();
    }

    // --- window -------------------------------------------------------------------------
    void HideToTray() {
        if (hasTray)
            view.HideWindow();
        else
            view.MinimizeWindow();
    }

    void OnNotifierClick() {
        if (!online.IsUpdateAvailable()) {
            view.ShowWindow();
            return;
        }
        const std::string command = online.UpdaterCommandLine();
        if (parts.processes.StartDetached(command, true) != 0) {
            // Ending now would leave the user with neither monitor nor updater.
            view.ShowWindow();
            install.Say(view, MonitorText::UpdaterMissing, MessageIcon::Exclamation, command);
            return;
        }
        self.Quit(0);
    }

    // --- commands -----------------------------------------------------------------------
    bool IsCommandEnabled(int command) const {
        if (shutDown || !initialised || !IsKnownCommand(command))
            return false;
        if (const auto which = ServerOfCommand(command)) {
            const ServerPanel& panel = Panel(*which);
            if (SwitchOf(*which).Active())
                return false;
            if (IsServiceModeCommand(command))
                // A console process that is being launched cannot be stopped yet: switching
                // now would leave it running outside the monitor's view.
                return parts.servicesAvailable && panel.State() != Starting;
            if (command == kCommandApacheRestart || command == kCommandMysqlRestart)
                return panel.CanRestart();
            return panel.CanStartStop();
        }
        switch (command) {
        case kCommandUpdateHalvexnet:
            return !online.HalvexnetBusy();
        case kCommandUpdateDnip:
            return !online.DnipBusy();
        default:
            return true;
        }
    }

    // An entry of a tray menu section: an address opens in the browser; a program runs away
    // from the user-interface thread (the trust program may take seconds) and what it
    // printed is shown in a box, as a warning when it failed.
    void RunSectionAction(const TrayMenuAction& action) {
        switch (action.kind) {
        case TrayMenuAction::Kind::None:
            return;
        case TrayMenuAction::Kind::OpenAddress:
            desktop.OpenUrl(action.address);
            return;
        case TrayMenuAction::Kind::RunProgram:
            break;
        }
        // RunToEnd keeps no state of its own: the work may call it on the runner's thread.
        Processes& processes = parts.processes;
        MessageSink& box = view;
        parts.requests.Post([&processes, &box, action]() -> RequestRunner::Apply {
            const ChildExit exit = processes.RunToEnd(action.program, action.timeoutMs);
            std::string text = exit.output;
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.pop_back();
            if (exit.exitCode != 0)
                text = action.program.front() + " did not finish its work (exit code " +
                       std::to_string(exit.exitCode) + ")" + (text.empty() ? "" : ":\n" + text);
            const MessageIcon icon =
                exit.exitCode == 0 ? MessageIcon::Information : MessageIcon::Exclamation;
            return [&box, caption = action.caption, text, icon] {
                box.ShowMessage(caption, text, icon);
            };
        });
    }

    void OnCommand(int command, CommandOrigin origin) {
        if (parts.sites && parts.sites->OwnsCommand(command)) {
            RunSectionAction(parts.sites->ActionOf(command));
            return;
        }
        const auto which = ServerOfCommand(command);
        if (which && !IsServiceModeCommand(command)) {
            // Asked for by someone, even when there is nothing to do now (a start of a
            // server that is starting): the start-up timer must not act against it.
            Panel(*which).SetAutoStart(false);
            if (IsCommandEnabled(command))
                Panel(*which).NoteCommandOrigin(origin);
        }
        if (!IsCommandEnabled(command))
            return;
        switch (command) {
        case kCommandApacheStartStop:
        case kCommandMysqlStartStop:
            return Panel(*which).StartStop();
        case kCommandApacheRestart:
        case kCommandMysqlRestart:
            return Panel(*which).Restart();
        case kCommandApacheServiceMode:
        case kCommandMysqlServiceMode:
            return SwitchOf(*which).Toggle();
        case kCommandSettings:
        case kCommandServerSettings:
            return OpenSettings();
        case kCommandPhpExtensions:
            return view.OpenPhpExtensions();
        case kCommandHide:
            return HideToTray();
        case kCommandUpdateHalvexnet:
            return online.UpdateHalvexnet(true);
        case kCommandUpdateDnip:
            return online.UpdateDnip(true);
        case kCommandShowMonitor:
            return view.ShowWindow();
        case kCommandExit:
            return self.Quit(0);
        default:
            if (DesktopActions::Handles(command))
                return desktop.Run(command);
            if (FindLanguageCommand(command)) {
                SwitchLanguage(command, install.Dir(), view);
                // The new language needs a new start. The servers keep running: the next
                // monitor takes them over, so a language change costs no request.
                keepServersRunning = parts.relaunch;
                self.Quit(0);
            }
            return;
        }
    }

    // --- the end ------------------------------------------------------------------------
    void StopTimers() {
        for (int id : {kTimerFirstPoll, kTimerStartup, kTimerRefresh, kTimerTrayRetry})
            parts.timers.KillTimer(id);
        online.Stop();
        apacheSwitch.Cancel();
        mysqlSwitch.Cancel();
    }

    void Shutdown() {
        if (shutDown)
            return;
        shutDown = true;
        StopTimers();
        parts.requests.CancelAll();
        // The poller may not have seen a server that was just launched: look again, so a
        // console server that is about to run is stopped as well.
        parts.apache.PollStatus();
        parts.mysql.PollStatus();
        apache.Unwatch();
        mysql.Unwatch();
        if (!keepServersRunning) {
            apache.StopForExit();
            mysql.StopForExit();
        }
        view.RemoveTrayIcon();
    }
};

CMonitorController::CMonitorController(MonitorParts parts)
    : m(std::make_unique<Impl>(*this, std::move(parts))) {}

CMonitorController::~CMonitorController() {
    m->StopTimers();
    m->parts.requests.CancelAll();
}

bool CMonitorController::OnInitDialog() {
    return m->OnInitDialog();
}

void CMonitorController::OnCommand(int command, CommandOrigin origin) {
    m->OnCommand(command, origin);
}

bool CMonitorController::IsCommandEnabled(int command) const {
    return m->IsCommandEnabled(command);
}

void CMonitorController::OnTrayActivated() {
    const int command = BuildTrayMenu().DefaultCommand();
    OnCommand(command != 0 ? command : kCommandShowMonitor);
}

bool CMonitorController::StartUpdater(std::string& error) {
    if (m->shutDown || !m->initialised) {
        error = "the monitor is not ready";
        return false;
    }
    const std::string command = m->online.UpdaterCommandLine();
    if (m->parts.processes.StartDetached(command, true) != 0) {
        error = "cannot run " + command;
        return false;
    }
    return true;
}

void CMonitorController::OnNotifierClick() {
    if (!m->shutDown)
        m->OnNotifierClick();
}

MonitorMenu CMonitorController::BuildTrayMenu() const {
    MonitorMenu menu = MonitorMenus::Tray();
    if (m->parts.sites)
        m->parts.sites->AddTo(menu, m->apache.ListenPort());
    return menu;
}

MonitorMenu CMonitorController::BuildContextMenu() const {
    return MonitorMenus::Context(m->apache.IsRunning(), m->mysql.IsRunning());
}

void CMonitorController::Shutdown() {
    m->Shutdown();
}

void CMonitorController::Quit(int exitCode) {
    m->Shutdown();
    m->view.Quit(exitCode);
}

ServerState CMonitorController::ApacheState() const {
    return m->apache.State();
}

ServerState CMonitorController::MysqlState() const {
    return m->mysql.State();
}

void CMonitorController::PollServersOnce() {
    m->PollServersOnce();
}

void CMonitorController::CancelAutoStart(MonitorServer server) {
    m->Panel(server).SetAutoStart(false);
}

ServerFailureRecord CMonitorController::LastFailure(MonitorServer server) const {
    return m->Panel(server).LastFailure();
}

bool CMonitorController::IsServiceMode(MonitorServer server) const {
    return m->Panel(server).Server().IsServiceMode();
}

std::string CMonitorController::ApachePort() const {
    return ReadApachePort(m->install.Dir());
}

std::string CMonitorController::PageAddress(int command) const {
    return m->desktop.PageAddress(command);
}

bool CMonitorController::HasTray() const {
    return m->hasTray;
}

bool CMonitorController::IsUpdateAvailable() const {
    return m->online.IsUpdateAvailable();
}

bool CMonitorController::KeepsServersRunning() const {
    return m->keepServersRunning;
}

bool CMonitorController::IsShutDown() const {
    return m->shutDown;
}

void CMonitorController::SetStateObserver(StateObserver observer) {
    if (m->observers.empty())
        m->observers.push_back(std::move(observer));
    else
        m->observers.front() = std::move(observer);
}

void CMonitorController::AddStateObserver(StateObserver observer) {
    if (m->observers.empty())
        m->observers.emplace_back(); // the place SetStateObserver fills
    m->observers.push_back(std::move(observer));
}

void CMonitorController::LoadSettings() {
    m->settings = MonitorSettings::Load(m->install.IniPath());
}

void CMonitorController::RefreshStatus() {
    m->RefreshStatus();
}

void CMonitorController::HideToTray() {
    m->HideToTray();
}

std::string CMonitorController::ReadApachePort(const std::string& installDir) {
    return MonitorInstall::ReadApachePort(installDir);
}

unsigned CMonitorController::DdnsIntervalMs(std::string_view autoTime) {
    return OnlineServices::DdnsIntervalMs(autoTime);
}

} // namespace hvx

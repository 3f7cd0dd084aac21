#include "core/monitor/CMonitorController.h"

#include "core/app/LanguageSwitch.h"
#include "core/common/MessageLine.h"
#include "core/common/TextFile.h"
#include "core/config/IniKeys.h"
#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LangModule.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorTexts.h"
#include "core/net/CDnipClient.h"
#include "core/net/CHalvexnetClient.h"
#include "core/net/CHttpClient.h"
#include "core/net/CVersionCheck.h"
#include "core/net/ServiceAddresses.h"
#include "core/servers/CApacheServer.h"
#include "core/sites/SitesMenu.h"
#include "core/system/WindowsCodes.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>

namespace hvx {

namespace {

constexpr int kTimerApacheServiceWait = 41;
constexpr int kTimerMysqlServiceWait = 42;
constexpr int kTimerApacheStartFailed = 43;
constexpr int kTimerMysqlStartFailed = 44;
constexpr unsigned kServiceWaitPollMs = 250;
constexpr int kServiceWaitTicks = static_cast<int>(kServiceStopWaitMs / kServiceWaitPollMs);
constexpr unsigned kMinimumTimerMs = 10;
constexpr unsigned kMaximumTimerMs = 0x7FFFFFFF;
constexpr std::size_t kIniBuffer = 100;
// The root password is read whole, up to what the MySQL server object keeps (255): a cut
// password would be refused by the server.
constexpr std::size_t kPasswordBuffer = 256;
constexpr std::size_t kAddressBuffer = 128;

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsPortNumber(std::string_view text) {
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

std::string ServerLabel(MonitorServer server) {
    return server == MonitorServer::Apache ? "Apache" : "MySQL";
}

// The value of the first uncommented line of `path` that starts with `key` (followed by
// a blank, a tab or "="), quotes removed; empty when there is none.
std::string ReadDirective(const std::string& path, std::string_view key) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes)
        return {};
    for (const std::string& raw : SplitTextLines(*bytes)) {
        const std::string line = TrimBlanks(raw);
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0)
            continue;
        const char next = line[key.size()];
        if (next != ' ' && next != '\t' && next != '=')
            continue;
        std::string value = TrimBlanks(std::string_view(line).substr(key.size() + 1));
        if (!value.empty() && value.front() == '=')
            value = TrimBlanks(std::string_view(value).substr(1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

struct CMonitorController::Impl : HalvexnetView, DnipView, VersionCheckView {
    struct ServiceSwitch {
        bool active = false;
        bool want = false;
        int ticks = 0;
    };

    Impl(CMonitorController& owner, MonitorParts p)
        : self(owner), parts(std::move(p)), view(parts.view),
          http(std::make_shared<CHttpClient>(parts.http)) {}

    CMonitorController& self;
    MonitorParts parts;
    MonitorView& view;
    std::shared_ptr<CHttpClient> http;
    std::unique_ptr<CHalvexnetClient> halvexnet;
    std::unique_ptr<CDnipClient> dnip;
    std::unique_ptr<CVersionCheck> versionCheck;

    std::string m_szInstallDir;
    std::string m_szIniPath;
    bool m_bAutoTray = false;
    bool m_bAutoStartUpdate = false;
    bool m_bAutoStartApache = false;
    bool m_bAutoStartMysql = false;
    bool m_bDdnsAutoUpdate = false;
    std::string m_strDdnsAutoTime;
    std::string m_strLocalVersion;
    std::string m_strBuildVersion = ini::kMonitorVersion;
    std::string m_strMysqlRootPass;
    std::string m_strMysqlOptions;
    bool m_bApacheRunning = false;
    bool m_bMysqlRunning = false;
    bool m_bApacheService = false;
    bool m_bMysqlService = false;
    bool m_bUpdateAvailable = false;
    // States shown last; -1 so that the first refresh writes both texts.
    int shownApache = -1;
    int shownMysql = -1;
    int captionsShown = -1; // running flags the button captions were written for

    bool hasTray = false;
    int trayTries = 0;
    bool noTraySaid = false;
    bool initialised = false;
    bool shutDown = false;
    bool halvexnetBusy = false;
    bool dnipBusy = false;
    bool versionBusy = false;
    bool holdUpdateFlag = false; // DNIP clears the flag in request order, not at once
    ServiceSwitch apacheSwitch;
    ServiceSwitch mysqlSwitch;
    // What the controller keeps per server beyond the server object itself.
    struct ServerDesk {
        bool autoStartPending = false; // the start-up timer is still to start it
        bool commandLineOwns = false;  // its last command came from the command line
        ServerFailureRecord failures;
    };
    ServerDesk apacheDesk;
    ServerDesk mysqlDesk;
    // The port Apache was started on (or found running on); empty while it is stopped.
    // Until Apache restarts, a port changed in httpd.conf is not where it answers.
    // std::nullopt: not noted yet (a file without a Port line notes an empty one).
    std::optional<std::string> apacheListenPort;
    // The end leaves console servers running for the monitor that follows (a language
    // change starts the monitor again, which takes them over).
    bool keepServersRunning = false;
    bool firstPollDone = false; // the first look for servers left running has been taken
    StateObserver observer;
    std::vector<StateObserver> moreObservers;

    // --- views of the Internet clients ------------------------------------------------
    void SetHalvexnetStatus(const std::string& text) override {
        view.SetControlText(kControlHalvexnetStatus, text);
    }
    void PopupHalvexnet(const std::string& text, unsigned showMs, unsigned stayMs,
                        unsigned hideMs) override {
        view.PopupNotifier(MonitorNotifier::Halvexnet, text, showMs, stayMs, hideMs);
    }
    void SetDnipStatus(const std::string& text) override {
        view.SetControlText(kControlDnipStatus, text);
    }
    void PopupDnip(const std::string& text, unsigned showMs, unsigned stayMs,
                   unsigned hideMs) override {
        view.PopupNotifier(MonitorNotifier::Dnip, text, showMs, stayMs, hideMs);
    }
    void PopupUpdate(const std::string& text, unsigned showMs, unsigned stayMs,
                     unsigned hideMs) override {
        view.PopupNotifier(MonitorNotifier::Update, text, showMs, stayMs, hideMs);
    }
    void SetUpdateAvailable(bool available) override {
        if (!holdUpdateFlag)
            m_bUpdateAvailable = available;
    }
    bool IsUpdateAvailable() const override { return m_bUpdateAvailable; }
    void Quit() override { self.Quit(0); }

    // --- helpers ------------------------------------------------------------------------
    CServerControl& Server(MonitorServer s) {
        return s == MonitorServer::Apache ? parts.apache
                                          : static_cast<CServerControl&>(parts.mysql);
    }
    const CServerControl& Server(MonitorServer s) const {
        return s == MonitorServer::Apache ? parts.apache
                                          : static_cast<const CServerControl&>(parts.mysql);
    }
    ServerDesk& Desk(MonitorServer s) {
        return s == MonitorServer::Apache ? apacheDesk : mysqlDesk;
    }
    const ServerDesk& Desk(MonitorServer s) const {
        return s == MonitorServer::Apache ? apacheDesk : mysqlDesk;
    }

    // A failure of a server the user has to hear about: recorded for the command line,
    // and shown in a box unless the command line asked for what failed (it repeats the
    // reason itself, and a box nobody asked for would wait on the desktop).
    void ReportServerFailure(MonitorServer which, const std::string& text) {
        ServerDesk& desk = Desk(which);
        ++desk.failures.count;
        desk.failures.text = MessageOnOneLine(text);
        if (desk.commandLineOwns)
            view.NoteFailure(text);
        else
            view.ShowMessage(LoadLangString(kStringCaption), text, MessageIcon::Exclamation);
    }

    std::string CurrentLang() const {
        return ReadProfileString(ini::kSectionHalvex, ini::kLang, "LANG_KR", m_szIniPath);
    }
    std::string ProgramLang() const { return parts.lang.empty() ? CurrentLang() : parts.lang; }
    bool IsChinese() const {
        const std::string lang = ProgramLang();
        return lang == "LANG_CN" || lang == "LANG_CNT";
    }

    void Say(MonitorText text, MessageIcon icon, std::string_view a1 = {},
             std::string_view a2 = {}) {
        view.ShowMessage(LoadLangString(kStringCaption),
                         MonitorMessage(CurrentLang(), text, a1, a2), icon);
    }

    void ReadMysqlSettings() {
        m_strMysqlRootPass = ReadProfileString(ini::kSectionMysql, ini::kMysqlRootPass,
                                               ini::kDefaultPassword, m_szIniPath, kPasswordBuffer);
        m_strMysqlOptions = ReadProfileString(ini::kSectionMysql, ini::kMysqlOptionStr,
                                              ini::kDefaultMysqlOptions, m_szIniPath, kIniBuffer);
    }
    void HandMysqlSettings() {
        parts.mysql.SetOptions(m_strMysqlOptions);
        parts.mysql.SetRootPassword(m_strMysqlRootPass);
    }

    // --- start-up -----------------------------------------------------------------------
    bool InstallIsComplete() const {
        for (const char* format : {fmt::kHttpdConf, fmt::kModPhpConf, fmt::kModCgiPhpConf,
                                   fmt::kHostsConf, fmt::kPhpIni}) {
            if (!FileExists(FormatPath(format, m_szInstallDir)))
                return false;
        }
        return true;
    }

    void LoadSettings() {
        const std::string& ini = m_szIniPath;
        auto flag = [&](const char* section, const char* key, const char* def) {
            return IsProfileFlagOn(ReadProfileString(section, key, def, ini, kIniBuffer));
        };
        m_bAutoTray = flag(ini::kSectionHalvex, ini::kAutoTray, "N");
        m_bAutoStartUpdate = flag(ini::kSectionHalvex, ini::kAutoStartUpdate, "Y");
        m_bAutoStartApache = flag(ini::kSectionHalvex, ini::kAutoStartApache, "Y");
        m_bAutoStartMysql = flag(ini::kSectionHalvex, ini::kAutoStartMysql, "Y");
        m_strLocalVersion = ReadProfileString(ini::kSectionHalvex, ini::kVersion, m_strBuildVersion,
                                              ini, kIniBuffer);
        ReadMysqlSettings();
        m_bDdnsAutoUpdate = flag(ini::kSectionDdns, ini::kDdnsAutoUpdate, "N");
        m_strDdnsAutoTime = ReadProfileString(ini::kSectionDdns, ini::kDdnsAutoTime,
                                              ini::kDefaultDdnsAutoTime, ini, kIniBuffer);
    }

    void MakeClients() {
        const ServiceAddresses addresses = ServiceAddresses::Load(m_szInstallDir);
        HostNetwork* network = &parts.network;
        const std::string dir = m_szInstallDir;
        halvexnet = std::make_unique<CHalvexnetClient>(
            *http, addresses, dir, *this, [network] { return network->GetLocalIpAddress(); },
            [dir] { return CMonitorController::ReadApachePort(dir); });
        dnip = std::make_unique<CDnipClient>(*http, addresses, dir, *this);
        versionCheck = std::make_unique<CVersionCheck>(*http, addresses, dir, m_strLocalVersion,
                                                       parts.timers, *this, parts.processes);
    }

    bool OnInitDialog() {
        m_szInstallDir = parts.installDir;
        m_szIniPath = IniPath(m_szInstallDir);
        if (!InstallIsComplete()) {
            view.ShowMessage(LoadLangString(kStringCaption), LoadLangString(kStringConfigMissing),
                             MessageIcon::Stop);
            shutDown = true; // nothing was started, nothing to stop
            view.Quit(0);
            return false;
        }
        LoadSettings();
        apacheDesk.autoStartPending = parts.autoStartServers && m_bAutoStartApache;
        mysqlDesk.autoStartPending = parts.autoStartServers && m_bAutoStartMysql;
        MakeClients();
        view.SetWindowTitle(LoadLangString(kStringCaption));
        if (parts.servicesAvailable) {
            if (parts.apache.ReadStartType() > 1) {
                parts.apache.SetServiceMode(true);
                m_bApacheService = true;
            }
            if (parts.mysql.ReadStartType() > 1) {
                parts.mysql.SetServiceMode(true);
                m_bMysqlService = true;
            }
        } else {
            parts.apache.SetServiceMode(false);
            parts.mysql.SetServiceMode(false);
            view.EnableCheckBox(kCommandApacheServiceMode, false);
            view.EnableCheckBox(kCommandMysqlServiceMode, false);
            const std::string why = MonitorMessage(CurrentLang(), MonitorText::NoServiceManager);
            view.SetCheckBoxTip(kCommandApacheServiceMode, why);
            view.SetCheckBoxTip(kCommandMysqlServiceMode, why);
        }
        parts.apache.SetOwnerWindow(&self);
        parts.mysql.SetOwnerWindow(&self);
        // A server's event (its end, its readiness) is shown at once, not at the next tick.
        parts.apache.SetStateListener([this] { OnServerStateEvent(); });
        parts.mysql.SetStateListener([this] { OnServerStateEvent(); });
        HandMysqlSettings();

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
        parts.timers.SetTimer(kTimerVersionCheck, kVersionCheckDelayMs, [this] { OnTimer20000(); });
        parts.timers.SetTimer(kTimerStartup, kStartupDelayMs, [this] { OnTimer10(); });
        parts.timers.SetTimer(kTimerRefresh, kRefreshIntervalMs, [this] { OnTimer20(); });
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
                Say(MonitorText::NoTray, MessageIcon::Information);
            }
        }
    }

    // --- status ---------------------------------------------------------------------------
    static unsigned StateString(ServerState state) {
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

    // Every start of a server goes through here: Apache's port is noted as it starts.
    unsigned StartServer(MonitorServer which) {
        if (which == MonitorServer::Apache)
            apacheListenPort = TrimBlanks(CMonitorController::ReadApachePort(m_szInstallDir));
        const unsigned result = Server(which).Start();
        if (which == MonitorServer::Apache && parts.apache.GetState() == Stopped)
            apacheListenPort.reset();
        return result;
    }

    void ShowState(MonitorServer which, int& shown, int control, int button) {
        const ServerState state = Server(which).GetState();
        if (which == MonitorServer::Apache) {
            if (state == Stopped)
                apacheListenPort.reset();
            else if (!apacheListenPort) // taken over: its file's port is our best guess
                apacheListenPort = TrimBlanks(CMonitorController::ReadApachePort(m_szInstallDir));
        }
        if (static_cast<int>(state) != shown) {
            if (const unsigned id = StateString(state); id != 0) {
                view.SetControlText(control, LoadLangString(id));
                view.EnableButton(button, state == Running || state == Stopped);
            }
            shown = static_cast<int>(state);
            if (observer)
                observer(which, state);
            for (const StateObserver& more : moreObservers)
                more(which, state);
        }
    }

    void RefreshStatus() {
        m_bApacheRunning = parts.apache.IsRunning();
        m_bMysqlRunning = parts.mysql.IsRunning();
        ShowState(MonitorServer::Apache, shownApache, kControlApacheState, kCommandApacheStartStop);
        ShowState(MonitorServer::Mysql, shownMysql, kControlMysqlState, kCommandMysqlStartStop);
        // The captions only change with the running flags (the language is fixed for the
        // program's life), so the texts are fetched only then: an idle tick reads no file.
        const int captionKey = (m_bApacheRunning ? 1 : 0) | (m_bMysqlRunning ? 2 : 0);
        if (captionKey != captionsShown) {
            view.SetButtonCaption(kCommandApacheStartStop,
                                  LoadLangString(m_bApacheRunning ? kStringStop : kStringStart));
            view.SetButtonCaption(kCommandMysqlStartStop,
                                  LoadLangString(m_bMysqlRunning ? kStringStop : kStringStart));
            view.SetButtonCaption(kCommandApacheRestart, LoadLangString(kStringRestart));
            view.SetButtonCaption(kCommandMysqlRestart, LoadLangString(kStringRestart));
            captionsShown = captionKey;
        }
        view.EnableButton(kCommandApacheRestart, m_bApacheRunning);
        view.EnableButton(kCommandMysqlRestart, m_bMysqlRunning);
        view.SetCheckBox(kCommandApacheServiceMode, m_bApacheService);
        view.SetCheckBox(kCommandMysqlServiceMode, m_bMysqlService);
        ReportStopFailures();
    }

    // A stop the server refused (a wrong stored password, say) put it back to Running;
    // the user hears why once.
    void ReportStopFailures() {
        for (MonitorServer which : {MonitorServer::Apache, MonitorServer::Mysql}) {
            CServerControl& server = Server(which);
            if (server.GetStopFailure().empty())
                continue;
            const std::string reason = server.GetStopFailure();
            server.ClearStopFailure();
            ReportServerFailure(which, reason);
        }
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

    // --- timers ---------------------------------------------------------------------------
    void OnTimer10() {
        parts.timers.KillTimer(kTimerStartup);
        view.SetControlText(kControlVersionLabel, "Ver:" + m_strLocalVersion);
        halvexnet->ShowServiceName();
        dnip->ShowServiceName();
        // Only what nobody has started or stopped since the monitor began: a server
        // the user (or the command line) stopped in these seconds stays stopped.
        for (MonitorServer which : {MonitorServer::Apache, MonitorServer::Mysql}) {
            if (!Desk(which).autoStartPending)
                continue;
            Desk(which).autoStartPending = false;
            if (!Server(which).IsRunning())
                StartServer(which);
        }
        if (m_bAutoTray)
            HideToTray();
        if (m_bDdnsAutoUpdate) {
            UpdateHalvexnet();
            UpdateDnip();
            parts.timers.SetTimer(kTimerDdns, CMonitorController::DdnsIntervalMs(m_strDdnsAutoTime),
                                  [this] { OnTimer30(); });
        }
    }

    void OnTimer20() {
        for (MonitorServer which : {MonitorServer::Apache, MonitorServer::Mysql}) {
            CServerControl& server = Server(which);
            if (server.GetState() == Stopped && server.IsRestartPending()) {
                server.SetRestartPending(false);
                StartServer(which);
            }
        }
        RefreshStatus();
    }

    void OnServerStateEvent() {
        if (shutDown || !initialised)
            return;
        OnTimer20();
    }

    void OnTimer30() {
        UpdateHalvexnet();
        UpdateDnip();
    }

    void OnTimer20000() {
        parts.timers.KillTimer(kTimerVersionCheck);
        CheckVersion();
    }

    // --- Internet services, off the user-interface thread ---------------------------------
    // `byUser`: the user pressed "Update"; an account that is not set up is then said
    // (the timed updates stay silent about it).
    void UpdateHalvexnet(bool byUser = false) {
        if (halvexnetBusy || shutDown)
            return;
        if (!halvexnet->ReadAccount()) {
            if (byUser)
                SayAccountNotSetUp(kControlHalvexnetStatus, "HALVEXNET");
            return;
        }
        halvexnetBusy = true;
        auto exchange = halvexnet->MakeExchange();
        parts.requests.Post([this, client = http, exchange = std::move(exchange)]() {
            CHalvexnetClient::Exchange result = exchange(*client);
            return RequestRunner::Apply([this, result = std::move(result)] {
                halvexnetBusy = false;
                halvexnet->ApplyExchange(result);
            });
        });
    }

    void SayAccountNotSetUp(int statusControl, std::string_view service) {
        const std::string text =
            MonitorMessage(CurrentLang(), MonitorText::AccountNotSetUp, service);
        view.SetControlText(statusControl, text.substr(0, text.find('\n')));
        view.ShowMessage(LoadLangString(kStringCaption), text, MessageIcon::Information);
    }

    void UpdateDnip(bool byUser = false) {
        if (dnipBusy || shutDown)
            return;
        // The update-available flag is cleared when this update's turn comes, so that a
        // version result that was asked for earlier cannot announce itself afterwards.
        holdUpdateFlag = true;
        const bool complete = dnip->ReadAccount();
        holdUpdateFlag = false;
        if (!complete && byUser)
            SayAccountNotSetUp(kControlDnipStatus, "DNIP");
        dnipBusy = true;
        std::function<std::string(CHttpClient&)> exchange;
        if (complete)
            exchange = dnip->MakeExchange();
        parts.requests.Post([this, client = http, exchange = std::move(exchange)]() {
            const bool sent = static_cast<bool>(exchange);
            std::string reply = sent ? exchange(*client) : std::string();
            return RequestRunner::Apply([this, sent, reply = std::move(reply)] {
                dnipBusy = false;
                m_bUpdateAvailable = false;
                if (sent)
                    dnip->ApplyReply(reply);
            });
        });
    }

    void CheckVersion() {
        if (versionBusy || shutDown)
            return;
        versionBusy = true;
        auto fetch = versionCheck->MakeFetch();
        parts.requests.Post([this, client = http, fetch = std::move(fetch)]() {
            std::string remote = fetch(*client);
            return RequestRunner::Apply([this, remote = std::move(remote)] {
                versionBusy = false;
                versionCheck->ApplyRemote(remote);
            });
        });
    }

    // --- buttons ----------------------------------------------------------------------------
    std::string PortOwnerText(int port) {
        const PortOwner owner = parts.network.FindPortOwner(port);
        std::string who = owner.name;
        if (owner.processId != 0)
            who += (who.empty() ? "pid " : " (pid ") + std::to_string(owner.processId) +
                   (who.empty() ? "" : ")");
        if (who.empty())
            return {};
        return MonitorMessage(CurrentLang(), MonitorText::PortOwner, std::to_string(port), who);
    }

    void ReportStartFailure(MonitorServer which, unsigned result) {
        CServerControl& server = Server(which);
        std::string text;
        if (which == MonitorServer::Apache)
            text = LoadLangString(result == 1 ? kStringApachePortError : kStringApacheStartError);
        else
            text = LoadLangString(kStringMysqlStartError);
        const std::string lang = CurrentLang();
        std::string reason;
        if (result == 1) {
            reason = PortOwnerText(server.GetPort());
            // Apache's own message names the port; MySQL's does not.
            if (reason.empty() && which == MonitorServer::Mysql)
                reason =
                    MonitorMessage(lang, MonitorText::PortInUse, std::to_string(server.GetPort()));
        } else if (result == win::kErrorAccessDenied && server.GetPort() > 0 &&
                   server.GetPort() < 1024) {
            reason = MonitorMessage(lang, MonitorText::PortNeedsRights,
                                    std::to_string(server.GetPort()));
        } else if (result == win::kErrorFileNotFound || result == win::kErrorPathNotFound) {
            reason = MonitorMessage(lang, MonitorText::ServerProgramMissing) + " " +
                     MonitorMessage(lang, MonitorText::ErrorCode, std::to_string(result));
        } else {
            reason = MonitorMessage(lang, MonitorText::ErrorCode, std::to_string(result));
        }
        if (!reason.empty())
            text += "\n\n" + reason;
        ReportServerFailure(which, text);
    }

    // A server of ours ended on its own. One that ended right after its start did not
    // start: that is said, with its reason, from the timer host, so the poller that noticed
    // never waits for a message box.
    void OnServerEnded(unsigned message) {
        if (shutDown)
            return;
        for (const MonitorServer which : {MonitorServer::Apache, MonitorServer::Mysql}) {
            const CServerControl& server = Server(which);
            if (server.GetStatusMessage() != message || !server.EndedRightAfterStart())
                continue;
            const int timer =
                which == MonitorServer::Apache ? kTimerApacheStartFailed : kTimerMysqlStartFailed;
            parts.timers.SetTimer(timer, kMinimumTimerMs, [this, which, timer] {
                parts.timers.KillTimer(timer);
                if (shutDown)
                    return;
                std::string text =
                    LoadLangString(which == MonitorServer::Apache ? kStringApacheStartError
                                                                  : kStringMysqlStartError);
                if (const std::string reason = Server(which).StartFailureReason(); !reason.empty())
                    text += "\n\n" + reason;
                ReportServerFailure(which, text);
            });
        }
    }

    void StartStop(MonitorServer which) {
        CServerControl& server = Server(which);
        if (which == MonitorServer::Mysql) {
            ReadMysqlSettings();
            HandMysqlSettings();
        }
        if (server.IsRunning()) {
            if (const unsigned result = server.Stop(); result != 0)
                ReportServerFailure(which,
                                    MonitorMessage(CurrentLang(), MonitorText::StopFailed,
                                                   ServerLabel(which), std::to_string(result)));
            return;
        }
        const unsigned result = StartServer(which);
        if (result != 0)
            ReportStartFailure(which, result);
    }

    void Restart(MonitorServer which) {
        CServerControl& server = Server(which);
        if (which == MonitorServer::Mysql) {
            ReadMysqlSettings();
            HandMysqlSettings();
        }
        if (!server.IsRunning())
            return;
        if (const unsigned result = server.Stop(); result != 0) {
            ReportServerFailure(which, MonitorMessage(CurrentLang(), MonitorText::StopFailed,
                                                      ServerLabel(which), std::to_string(result)));
            return;
        }
        server.SetRestartPending(true);
    }

    // --- service mode -----------------------------------------------------------------------
    ServiceSwitch& SwitchOf(MonitorServer which) {
        return which == MonitorServer::Apache ? apacheSwitch : mysqlSwitch;
    }
    const ServiceSwitch& SwitchOf(MonitorServer which) const {
        return which == MonitorServer::Apache ? apacheSwitch : mysqlSwitch;
    }
    bool& ServiceFlag(MonitorServer which) {
        return which == MonitorServer::Apache ? m_bApacheService : m_bMysqlService;
    }
    static int CheckBoxOf(MonitorServer which) {
        return which == MonitorServer::Apache ? kCommandApacheServiceMode
                                              : kCommandMysqlServiceMode;
    }
    static int WaitTimerOf(MonitorServer which) {
        return which == MonitorServer::Apache ? kTimerApacheServiceWait : kTimerMysqlServiceWait;
    }

    void ToggleServiceMode(MonitorServer which) {
        ServiceSwitch& sw = SwitchOf(which);
        if (sw.active)
            return;
        CServerControl& server = Server(which);
        sw = {true, !ServiceFlag(which), 0};
        ServiceFlag(which) = sw.want;
        view.SetCheckBox(CheckBoxOf(which), sw.want);
        view.EnableCheckBox(CheckBoxOf(which), false);
        if (which == MonitorServer::Mysql) {
            ReadMysqlSettings();
            HandMysqlSettings();
        }
        if (server.IsRunning())
            server.Stop();
        if (server.GetState() == Stopped) {
            FinishServiceSwitch(which);
            return;
        }
        // The wait for Stopped runs on the timer host, so the window stays live meanwhile;
        // it gives up after kServiceStopWaitMs.
        parts.timers.SetTimer(WaitTimerOf(which), kServiceWaitPollMs,
                              [this, which] { OnServiceWaitTick(which); });
    }

    void OnServiceWaitTick(MonitorServer which) {
        ServiceSwitch& sw = SwitchOf(which);
        if (Server(which).GetState() == Stopped) {
            parts.timers.KillTimer(WaitTimerOf(which));
            FinishServiceSwitch(which);
            return;
        }
        if (++sw.ticks < kServiceWaitTicks)
            return;
        parts.timers.KillTimer(WaitTimerOf(which));
        AbandonServiceSwitch(which);
        Say(MonitorText::ServerDidNotStop, MessageIcon::Exclamation, ServerLabel(which));
    }

    void AbandonServiceSwitch(MonitorServer which) {
        ServiceSwitch& sw = SwitchOf(which);
        sw.active = false;
        ServiceFlag(which) = !sw.want;
        view.SetCheckBox(CheckBoxOf(which), !sw.want);
        view.EnableCheckBox(CheckBoxOf(which), true);
    }

    void FinishServiceSwitch(MonitorServer which) {
        ServiceSwitch& sw = SwitchOf(which);
        CServerControl& server = Server(which);
        const bool before = server.IsServiceMode();
        server.SetServiceMode(sw.want);
        const unsigned result = sw.want ? server.InstallService() : server.RemoveService();
        if (result != 0) {
            server.SetServiceMode(before);
            AbandonServiceSwitch(which);
            Say(MonitorText::ServiceChangeFailed, MessageIcon::Exclamation, ServerLabel(which),
                std::to_string(result));
            return;
        }
        sw.active = false;
        view.EnableCheckBox(CheckBoxOf(which), true);
    }

    // --- settings ---------------------------------------------------------------------------
    // What a running Apache read when it started: its configuration as the settings pages
    // write it, and PHP.INI (PHP runs as FastCGI beside Apache and reads it at its start).
    std::string ApacheConfiguration() const {
        std::string all;
        for (const char* format :
             {fmt::kHttpdConf, fmt::kModPhpConf, fmt::kModCgiPhpConf, fmt::kPhpIni})
            all += ReadFileBytes(FormatPath(format, m_szInstallDir)).value_or(std::string()) + '\0';
        return all;
    }

    // The sheet writes the files; what it changed for Apache or PHP applies only when
    // Apache restarts, so a running Apache is offered that restart at once.
    void OpenSettings() {
        const std::string before = ApacheConfiguration();
        view.OpenSettingsSheet(0);
        if (shutDown || !parts.apache.IsRunning() || ApacheConfiguration() == before)
            return;
        if (view.AskYesNo(LoadLangString(kStringCaption),
                          MonitorMessage(CurrentLang(), MonitorText::RestartApacheNow, PagePort())))
            Restart(MonitorServer::Apache);
    }

    // --- window -----------------------------------------------------------------------------
    void HideToTray() {
        if (hasTray)
            view.HideWindow();
        else
            view.MinimizeWindow();
    }

    void OnNotifierClick() {
        if (!m_bUpdateAvailable) {
            view.ShowWindow();
            return;
        }
        const std::string command = versionCheck->UpdaterCommandLine();
        if (parts.processes.WinExec(command, true) <= 31) {
            // Ending now would leave the user with neither monitor nor updater.
            view.ShowWindow();
            Say(MonitorText::UpdaterMissing, MessageIcon::Exclamation, command);
            return;
        }
        self.Quit(0);
    }

    // --- pages, files and programs ------------------------------------------------------------
    std::string PageAddress(int command) const {
        const char* path = nullptr;
        switch (command) {
        case kCommandHomePage:
            path = "/";
            break;
        case kCommandAdminPage:
            path = "/halvex/";
            break;
        case kCommandPhpMyAdmin:
            path = "/myadmin/";
            break;
        default:
            return {};
        }
        return CutText("http://127.0.0.1:" + PagePort() + path, kAddressBuffer - 1);
    }

    void OpenUrl(const std::string& url) {
        const unsigned result = parts.shell.OpenInBrowser(url);
        if (result > 32)
            return;
        if (result == win::kErrorFileNotFound)
            Say(MonitorText::OpenerMissing, MessageIcon::Exclamation, url);
        else
            Say(MonitorText::OpenFailed, MessageIcon::Exclamation, url, std::to_string(result));
    }

    // Where Apache answers: the port it runs on, else the one it will start on.
    std::string PagePort() const {
        if (apacheListenPort && parts.apache.GetState() != Stopped)
            return *apacheListenPort;
        return TrimBlanks(CMonitorController::ReadApachePort(m_szInstallDir));
    }

    void OpenPage(int command) {
        const std::string port = PagePort();
        // An empty port leaves the address without one (the browser's default); anything
        // else must be a port number, or the browser would get an address it cannot use.
        if (!port.empty() && !IsPortNumber(port)) {
            Say(MonitorText::PortNotNumber, MessageIcon::Exclamation, port);
            return;
        }
        OpenUrl(PageAddress(command));
    }

    void OpenMakerPage(const char* path) {
        OpenUrl(std::string(ServiceAddresses::kMakerSite) + path);
    }

    void OpenFile(const std::string& path) {
        if (!FileExists(path)) {
            Say(MonitorText::FileMissing, MessageIcon::Exclamation, path);
            return;
        }
        if (parts.shell.OpenDocumentChecked(path) <= 32)
            Say(MonitorText::ViewerMissing, MessageIcon::Exclamation, path);
    }

    void OpenChangeLog() {
        OpenFile(FormatPath(IsChinese() ? fmt::kChangeLogCn : fmt::kChangeLog, m_szInstallDir));
    }

    std::string MysqlClientPath() const {
        const std::string bin = FormatPath(fmt::kMysqlBinDir, m_szInstallDir);
        for (const char* name : {"mysql.exe", "mysql"}) {
            if (FileExists(bin + name))
                return bin + name;
        }
        return {};
    }

    // The MySQL console: the install's client in a terminal. The root password reaches the
    // client through the environment of the terminal and what it runs (MYSQL_PWD), which
    // only this user can read: never on a command line, never in a file.
    void OpenMysqlConsole() {
        m_strMysqlRootPass = ReadProfileString(ini::kSectionMysql, ini::kMysqlRootPass,
                                               ini::kDefaultPassword, m_szIniPath, kPasswordBuffer);
        const std::string client = MysqlClientPath();
        if (client.empty()) {
            Say(MonitorText::ProgramMissing, MessageIcon::Exclamation,
                FormatPath(fmt::kMysqlBinDir, m_szInstallDir) + "mysql");
            return;
        }
        std::vector<std::string> environment;
        std::string command = "\"" + client + "\" -uroot";
        if (m_strMysqlRootPass.empty())
            command += " -p";
        else
            environment.push_back("MYSQL_PWD=" + m_strMysqlRootPass);
        if (parts.shell.RunInTerminal(command, environment) > 32)
            return;
        Say(MonitorText::TerminalMissing, MessageIcon::Exclamation, client);
    }

    void OpenServiceView() {
        // Without a user service manager the status command can only fail.
        if (!parts.servicesAvailable)
            return Say(MonitorText::NoServiceManager, MessageIcon::Information);
        const std::string command = std::string("systemctl --user status ") +
                                    CApacheServer::kServiceName + ".service " +
                                    CMySQLServer::kServiceName + ".service";
        if (parts.shell.RunInTerminal(command) <= 32)
            Say(MonitorText::TerminalMissing, MessageIcon::Exclamation, "systemctl");
    }

    void OpenServerLogs() {
        std::string apacheLog =
            ReadDirective(FormatPath(fmt::kHttpdConf, m_szInstallDir), "ErrorLog");
        if (apacheLog.empty() || apacheLog.front() != '/')
            apacheLog = FormatPath(fmt::kApacheDir, m_szInstallDir) +
                        (apacheLog.empty() ? std::string("logs/error.log") : apacheLog);
        std::string mysqlLog = ReadDirective(FormatPath(fmt::kMyCnf, m_szInstallDir), "log-error");
        if (mysqlLog.empty())
            mysqlLog = ReadDirective(FormatPath(fmt::kMyCnf, m_szInstallDir), "log_error");
        if (mysqlLog.empty() || mysqlLog.front() != '/')
            mysqlLog = FormatPath("%sServer/MySQL/data/", m_szInstallDir) +
                       (mysqlLog.empty() ? std::string("mysqld.err") : mysqlLog);
        std::string missing;
        for (const std::string& log : {apacheLog, mysqlLog}) {
            if (FileExists(log))
                OpenFile(log);
            else
                missing += (missing.empty() ? "" : "\n") + log;
        }
        if (!missing.empty())
            Say(MonitorText::FileMissing, MessageIcon::Information, missing);
    }

    // --- menus ------------------------------------------------------------------------------
    static MonitorMenuItem Convert(const MenuEntry& entry) {
        MonitorMenuItem item;
        switch (entry.kind) {
        case MenuEntry::Kind::Item:
            item.kind = MonitorMenuItem::Kind::Item;
            break;
        case MenuEntry::Kind::Separator:
            item.kind = MonitorMenuItem::Kind::Separator;
            break;
        case MenuEntry::Kind::Popup:
            item.kind = MonitorMenuItem::Kind::Popup;
            break;
        }
        if (item.kind == MonitorMenuItem::Kind::Item)
            item.command = static_cast<int>(entry.id);
        item.text = entry.text;
        item.isDefault = entry.isDefault;
        item.iconId = MenuIconForCommand(item.command);
        for (const MenuEntry& child : entry.children)
            item.children.push_back(Convert(child));
        return item;
    }

    static const MenuEntry* FirstPopup(const LangModule& module, int menuId) {
        const auto* entries = module.Menu(static_cast<unsigned>(menuId));
        if (entries == nullptr)
            return nullptr;
        for (const MenuEntry& entry : *entries) {
            if (entry.kind == MenuEntry::Kind::Popup)
                return &entry;
        }
        return nullptr;
    }

    static MonitorMenu BuildMenu(int menuId) {
        MonitorMenu menu;
        menu.menuId = menuId;
        const MenuEntry* popup = FirstPopup(ResourceModule(), menuId);
        // A language module without the menu: the program's own menu stands in.
        if (popup == nullptr)
            popup = FirstPopup(LangModule::BuiltIn(), menuId);
        if (popup == nullptr)
            return menu;
        menu.title = popup->text;
        for (const MenuEntry& child : popup->children)
            menu.items.push_back(Convert(child));
        return menu;
    }

    bool ContextItemEnabled(int command) const {
        switch (command) {
        case kCommandHomePage:
        case kCommandAdminPage:
        case kCommandPhpMyAdmin:
            return parts.apache.IsRunning();
        case kCommandMysqlConsole:
            return parts.mysql.IsRunning();
        default:
            return true;
        }
    }

    void EnableContextItems(std::vector<MonitorMenuItem>& items) const {
        for (MonitorMenuItem& item : items) {
            if (item.kind == MonitorMenuItem::Kind::Item)
                item.enabled = ContextItemEnabled(item.command);
            EnableContextItems(item.children);
        }
    }

    // --- commands ---------------------------------------------------------------------------
    bool IsKnownCommand(int command) const {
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
        case kCommandAbout:
        case kCommandExit:
        case kCommandAdminPage:
        case kCommandMakerBoard:
        case kCommandMysqlConsole:
        case kCommandPhpMyAdmin:
        case kCommandHomePage:
        case kCommandChangeLog:
        case kCommandMakerPhp:
        case kCommandMakerTutorials:
        case kCommandPhpResourceSite:
        case kCommandMakerDownloads:
        case kCommandMakerNews:
        case kCommandPhpExtensions:
        case kCommandMakerHome:
        case kCommandMakerHomeToo:
        case kCommandServices:
        case kCommandServerLogs:
        case kCommandBanner:
        case kCommandApacheServiceMode:
        case kCommandMysqlServiceMode:
            return true;
        default:
            return FindLanguageCommand(command).has_value();
        }
    }

    bool IsCommandEnabled(int command) const {
        if (shutDown || !initialised || !IsKnownCommand(command))
            return false;
        switch (command) {
        case kCommandApacheStartStop:
        case kCommandMysqlStartStop: {
            const MonitorServer which =
                command == kCommandApacheStartStop ? MonitorServer::Apache : MonitorServer::Mysql;
            const ServerState state = Server(which).GetState();
            return (state == Running || state == Stopped) && !SwitchOf(which).active;
        }
        case kCommandApacheRestart:
            return parts.apache.IsRunning() && !apacheSwitch.active;
        case kCommandMysqlRestart:
            return parts.mysql.IsRunning() && !mysqlSwitch.active;
        case kCommandUpdateHalvexnet:
            return !halvexnetBusy;
        case kCommandUpdateDnip:
            return !dnipBusy;
        case kCommandApacheServiceMode:
        case kCommandMysqlServiceMode: {
            // A console process that is being launched cannot be stopped yet: switching
            // now would leave it running outside the monitor's view.
            const MonitorServer which =
                command == kCommandApacheServiceMode ? MonitorServer::Apache : MonitorServer::Mysql;
            return parts.servicesAvailable && !SwitchOf(which).active &&
                   Server(which).GetState() != Starting;
        }
        default:
            return true;
        }
    }

    // The server a start, stop or restart command is about.
    static std::optional<MonitorServer> ServerOfCommand(int command) {
        switch (command) {
        case kCommandApacheStartStop:
        case kCommandApacheRestart:
            return MonitorServer::Apache;
        case kCommandMysqlStartStop:
        case kCommandMysqlRestart:
            return MonitorServer::Mysql;
        default:
            return std::nullopt;
        }
    }

    void OnCommand(int command, CommandOrigin origin) {
        if (parts.sites && SitesMenu::Owns(command)) {
            if (const std::string address = parts.sites->AddressOf(command); !address.empty())
                OpenUrl(address);
            return;
        }
        if (const auto which = ServerOfCommand(command)) {
            // Asked for by someone, even when there is nothing to do now (a start of a
            // server that is starting): the start-up timer must not act against it.
            Desk(*which).autoStartPending = false;
            if (IsCommandEnabled(command))
                Desk(*which).commandLineOwns = origin == CommandOrigin::CommandLine;
        }
        if (!IsCommandEnabled(command))
            return;
        switch (command) {
        case kCommandApacheStartStop:
            return StartStop(MonitorServer::Apache);
        case kCommandApacheRestart:
            return Restart(MonitorServer::Apache);
        case kCommandMysqlStartStop:
            return StartStop(MonitorServer::Mysql);
        case kCommandMysqlRestart:
            return Restart(MonitorServer::Mysql);
        case kCommandSettings:
        case kCommandServerSettings:
            return OpenSettings();
        case kCommandPhpExtensions:
            return view.OpenPhpExtensions();
        case kCommandHide:
            return HideToTray();
        case kCommandUpdateHalvexnet:
            return UpdateHalvexnet(true);
        case kCommandUpdateDnip:
            return UpdateDnip(true);
        case kCommandShowMonitor:
            return view.ShowWindow();
        case kCommandAbout:
            return IsChinese() ? OpenUrl(ServiceAddresses::kChineseSite) : OpenMakerPage("/");
        case kCommandExit:
            return self.Quit(0);
        case kCommandHomePage:
        case kCommandAdminPage:
        case kCommandPhpMyAdmin:
            return OpenPage(command);
        case kCommandMysqlConsole:
            return OpenMysqlConsole();
        case kCommandChangeLog:
            return OpenChangeLog();
        case kCommandMakerBoard:
            return OpenMakerPage("/board.php?ct=12&bid=100");
        case kCommandMakerPhp:
            return OpenMakerPage("/php.php?ct=5");
        case kCommandMakerTutorials:
            return OpenMakerPage("/tutorials.php?ct=15");
        case kCommandPhpResourceSite:
            return OpenUrl(ServiceAddresses::kPhpResourceSite);
        case kCommandMakerDownloads:
            return OpenMakerPage("/pds.php?ct=16");
        case kCommandMakerNews:
            return OpenMakerPage("/?ct=20");
        case kCommandMakerHome:
        case kCommandMakerHomeToo:
        case kCommandBanner:
            return OpenMakerPage("/");
        case kCommandServices:
            return OpenServiceView();
        case kCommandServerLogs:
            return OpenServerLogs();
        case kCommandApacheServiceMode:
            return ToggleServiceMode(MonitorServer::Apache);
        case kCommandMysqlServiceMode:
            return ToggleServiceMode(MonitorServer::Mysql);
        default:
            if (FindLanguageCommand(command)) {
                SwitchLanguage(command, m_szInstallDir, view);
                // The new language needs a new start. The servers keep running: the next
                // monitor takes them over, so a language change costs no request.
                if (parts.relaunch && parts.relaunch())
                    keepServersRunning = true;
                self.Quit(0);
            }
            return;
        }
    }

    // --- the end ----------------------------------------------------------------------------
    void Shutdown() {
        if (shutDown)
            return;
        shutDown = true;
        for (int id :
             {kTimerFirstPoll, kTimerStartup, kTimerRefresh, kTimerDdns, kTimerVersionCheck,
              kTimerTrayRetry, kTimerApacheServiceWait, kTimerMysqlServiceWait})
            parts.timers.KillTimer(id);
        parts.requests.CancelAll();
        // The poller may not have seen a server that was just launched: look again, so a
        // console server that is about to run is stopped as well.
        parts.apache.PollStatus();
        parts.mysql.PollStatus();
        if (keepServersRunning) {
            view.RemoveTrayIcon();
            return;
        }
        if (!parts.apache.IsServiceMode() && parts.apache.IsRunning())
            parts.apache.Stop();
        if (!parts.mysql.IsServiceMode() && parts.mysql.IsRunning()) {
            m_strMysqlRootPass = ReadProfileString(ini::kSectionMysql, ini::kMysqlRootPass, "",
                                                   m_szIniPath, kPasswordBuffer);
            parts.mysql.SetRootPassword(m_strMysqlRootPass);
            parts.mysql.Stop();
        }
        view.RemoveTrayIcon();
    }
};

CMonitorController::CMonitorController(MonitorParts parts)
    : m(std::make_unique<Impl>(*this, std::move(parts))) {
    m->m_szInstallDir = m->parts.installDir;
    m->m_szIniPath = IniPath(m->m_szInstallDir);
}

CMonitorController::~CMonitorController() {
    for (int id : {kTimerStartup, kTimerRefresh, kTimerDdns, kTimerVersionCheck, kTimerTrayRetry,
                   kTimerApacheServiceWait, kTimerMysqlServiceWait})
        m->parts.timers.KillTimer(id);
    m->parts.requests.CancelAll();
    m->parts.apache.SetOwnerWindow(nullptr);
    m->parts.mysql.SetOwnerWindow(nullptr);
    m->parts.apache.SetStateListener(nullptr);
    m->parts.mysql.SetStateListener(nullptr);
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
    const std::string command = m->versionCheck->UpdaterCommandLine();
    if (m->parts.processes.WinExec(command, true) <= 31) {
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
    MonitorMenu menu = Impl::BuildMenu(kMenuTray);
    if (m->parts.sites)
        m->parts.sites->AddTo(menu, m->PagePort());
    return menu;
}

MonitorMenu CMonitorController::BuildContextMenu() const {
    MonitorMenu menu = Impl::BuildMenu(kMenuContext);
    m->EnableContextItems(menu.items);
    return menu;
}

void CMonitorController::OnContextMenuCommand(int command) {
    switch (command) {
    case kCommandHomePage:
    case kCommandAdminPage:
    case kCommandPhpMyAdmin:
    case kCommandMysqlConsole:
        if (m->ContextItemEnabled(command))
            OnCommand(command);
        return;
    default:
        return;
    }
}

void CMonitorController::Shutdown() {
    m->Shutdown();
}

void CMonitorController::Quit(int exitCode) {
    m->Shutdown();
    m->view.Quit(exitCode);
}

ServerState CMonitorController::ApacheState() const {
    return m->parts.apache.GetState();
}

ServerState CMonitorController::MysqlState() const {
    return m->parts.mysql.GetState();
}

void CMonitorController::PollServersOnce() {
    m->PollServersOnce();
}

void CMonitorController::CancelAutoStart(MonitorServer server) {
    m->Desk(server).autoStartPending = false;
}

ServerFailureRecord CMonitorController::LastFailure(MonitorServer server) const {
    return m->Desk(server).failures;
}

bool CMonitorController::IsServiceMode(MonitorServer server) const {
    return m->Server(server).IsServiceMode();
}

std::string CMonitorController::ApachePort() const {
    return ReadApachePort(m->m_szInstallDir);
}

std::string CMonitorController::PageAddress(int command) const {
    return m->PageAddress(command);
}

bool CMonitorController::HasTray() const {
    return m->hasTray;
}

bool CMonitorController::IsUpdateAvailable() const {
    return m->m_bUpdateAvailable;
}

bool CMonitorController::KeepsServersRunning() const {
    return m->keepServersRunning;
}

bool CMonitorController::IsShutDown() const {
    return m->shutDown;
}

void CMonitorController::SetStateObserver(StateObserver observer) {
    m->observer = std::move(observer);
}

void CMonitorController::AddStateObserver(StateObserver observer) {
    m->moreObservers.push_back(std::move(observer));
}

void CMonitorController::LoadSettings() {
    m->LoadSettings();
}

void CMonitorController::RefreshStatus() {
    m->RefreshStatus();
}

void CMonitorController::HideToTray() {
    m->HideToTray();
}

void CMonitorController::PostServerMessage(unsigned message, std::uintptr_t, std::intptr_t) {
    // A server that ended on its own: the next refresh (within a second) shows it; one that
    // ended right after its start also says why it did not start.
    m->OnServerEnded(message);
}

std::string CMonitorController::ReadApachePort(const std::string& installDir) {
    const auto bytes = ReadFileBytes(FormatPath(fmt::kHttpdConf, installDir));
    if (!bytes)
        return {};
    for (const std::string& line : SplitTextLines(*bytes)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const std::string_view rest = std::string_view(line).substr(start);
        if (rest.substr(0, 4) != "Port")
            continue;
        // The name and the one character after it (normally the blank) are dropped.
        return rest.size() > 5 ? std::string(rest.substr(5)) : std::string();
    }
    return {};
}

unsigned CMonitorController::DdnsIntervalMs(std::string_view autoTime) {
    // atoi's reading: blanks, an optional sign, then digits; anything else ends it.
    std::size_t i = 0;
    while (i < autoTime.size() && (autoTime[i] == ' ' || autoTime[i] == '\t' ||
                                   autoTime[i] == '\n' || autoTime[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < autoTime.size() && (autoTime[i] == '+' || autoTime[i] == '-'))
        negative = autoTime[i++] == '-';
    unsigned long long minutes = 0;
    bool any = false;
    for (; i < autoTime.size() && autoTime[i] >= '0' && autoTime[i] <= '9'; ++i) {
        any = true;
        minutes = std::min<unsigned long long>(minutes * 10 + (autoTime[i] - '0'), 1000000ULL);
    }
    if (!any || negative || minutes == 0)
        return kMinimumTimerMs;
    const unsigned long long ms = minutes * 60000ULL;
    return static_cast<unsigned>(std::min<unsigned long long>(ms, kMaximumTimerMs));
}

} // namespace hvx

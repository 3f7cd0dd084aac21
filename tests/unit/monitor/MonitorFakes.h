/*
 * Test fakes for the monitor controller. Each test constructs MonitorTest, which writes the
 * install files and fills an in-memory INI map. The test then adjusts that map, the fake objects
 * and the flags, and calls Start(). Start() writes the INI, builds both servers on the shared
 * ServerContext, starts their status timer and passes every fake to the controller through
 * MonitorParts. The recording fakes keep every call made to them in public fields for assertions.
 * ServerProcesses links launch commands to stop commands through the process ids it stores.
 */
#pragma once

// The monitor controller's world in memory: real server objects over recorded processes
// and a fake service manager, a recording view and shell, a scripted HTTP transport and a
// manual timer host. A fresh install directory holds the files the start-up checks.
#include "net/ScriptedTransport.h"
#include "servers/ServerFakes.h"

#include "TempDir.h"

#include "core/common/ManualTimerHost.h"
#include "core/config/InstallLayout.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/CMonitorController.h"
#include "core/monitor/ManualRequestRunner.h"
#include "core/monitor/MonitorView.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/sites/SitesMenu.h"
#include "core/system/Shell.h"
#include "core/system/SystemHandles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hvx::test {

// Processes whose server programs behave: a launched server is alive at once, and the
// servers' stop commands end them (unless told that a server refuses to stop).
class ServerProcesses : public FakeProcesses {
public:
    // Hands the launch to the base fake, then stores the Apache or MySQL server pid, but only for
    // a successful launch with an info pointer. A later stop command then knows which pid to
    // remove from the inherited alive set.
    unsigned CreateProcess(const std::string& commandLine, const LaunchOptions& options,
                           ProcessInfo* info) override {
        const unsigned result = FakeProcesses::CreateProcess(commandLine, options, info);
        if (info != nullptr && result == 0) {
            if (commandLine.find("Apache.exe -k start") != std::string::npos)
                apachePid = info->processId;
            else if (commandLine.find("--standalone") != std::string::npos)
                mysqlPid = info->processId;
        }
        // The stop checks match on the command line alone, so a stop command takes effect even if
        // its own launch failed. Before any server launch the stored pid is 0.
        if (commandLine.find("-k shutdown") != std::string::npos && apacheStops)
            alive.erase(apachePid);
        if (commandLine.find("mysqladmin") != std::string::npos && mysqlStops)
            alive.erase(mysqlPid);
        // The refusal is stored under the mysqladmin child's own pid, so TakeChildExit reports it
        // for that child. Whether the server itself leaves the alive set depends only on
        // mysqlStops in the check above.
        if (commandLine.find("mysqladmin") != std::string::npos && mysqlStopRefusal && info)
            exits[info->processId] = *mysqlStopRefusal;
        return result;
    }
    // Each stored exit is given out only once. Taking it also removes the pid from the alive set,
    // so a child reported as exited no longer looks alive. A pid with no stored exit gives
    // nullopt, even if that process is still alive.
    std::optional<ChildExit> TakeChildExit(int pid) override {
        const auto it = exits.find(pid);
        if (it == exits.end())
            return std::nullopt;
        ChildExit exit = it->second;
        exits.erase(it);
        alive.erase(pid);
        return exit;
    }

    // Command lines of every call, in order.
    std::vector<std::string> CommandLines() const {
        std::vector<std::string> out;
        for (const auto& call : calls)
            out.push_back(call.commandLine);
        return out;
    }
    // Substring match over every recorded call. For example, "mysqladmin" matches any mysqladmin
    // command line, whatever its arguments.
    bool Ran(const std::string& part) const {
        for (const auto& call : calls)
            if (call.commandLine.find(part) != std::string::npos)
                return true;
        return false;
    }

    int apachePid = 0;
    int mysqlPid = 0;
    bool apacheStops = true;
    bool mysqlStops = true;
    // When set, mysqladmin ends with this (and the server keeps running).
    std::optional<ChildExit> mysqlStopRefusal;
    // Keyed by child pid. Entries are removed as TakeChildExit hands them out.
    std::map<int, ChildExit> exits;
};

// Returns the same owner for every port asked about, and logs each port in the order asked.
class OwnerNetwork : public FakeNetwork {
public:
    PortOwner FindPortOwner(int port) override {
        askedOwner.push_back(port);
        return owner;
    }
    PortOwner owner;
    std::vector<int> askedOwner;
};

// Each call is appended to its log and returns a result the test sets (0 by default). ShowServices
// also reports "systemctl" as the program through its out parameter.
class RecordingShell : public Shell {
public:
    unsigned OpenInBrowser(const std::string& url) override {
        opened.push_back(url);
        return browserResult;
    }
    unsigned OpenDocument(const std::string& path) override {
        documents.push_back(path);
        return documentResult;
    }
    unsigned RunInTerminal(const std::string& commandLine,
                           const std::vector<std::string>& environment) override {
        terminal.push_back(commandLine);
        terminalEnvironments.push_back(environment);
        return terminalResult;
    }
    unsigned ShowServices(const std::vector<std::string>& names, std::string& program) override {
        program = "systemctl";
        services.push_back(names);
        return terminalResult;
    }
    std::vector<std::string> opened, documents, terminal;
    std::vector<std::vector<std::string>> terminalEnvironments;
    std::vector<std::vector<std::string>> services; // the services each view showed
    unsigned browserResult = 0;
    unsigned terminalResult = 0;
    unsigned documentResult = 0;
};

// The maps keep only the last value per server or account. stateHistory and trayBadges keep the
// full sequence. A key missing from a map means the controller never made that call for it.
class RecordingView : public MonitorView {
public:
    struct Message {
        std::string caption, text;
        MessageIcon icon;
    };
    struct Popup {
        MonitorNotifier which;
        std::string text;
    };

    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
        messages.push_back({std::string(caption), std::string(text), icon});
    }
    void SetWindowTitle(const std::string& text) override { title = text; }
    void ShowServerState(MonitorServer server, ServerState state,
                         const std::string& text) override {
        stateText[server] = text;
        stateHistory[server].push_back(text);
        states[server] = state;
    }
    void SetServerButtons(MonitorServer server, const std::string& startStop,
                          const std::string& restart) override {
        startStopCaption[server] = startStop;
        restartCaption[server] = restart;
    }
    void EnableStartStop(MonitorServer server, bool enabled) override {
        startStopEnabled[server] = enabled;
    }
    void EnableRestart(MonitorServer server, bool enabled) override {
        restartEnabled[server] = enabled;
    }
    void ShowServiceMode(MonitorServer server, bool on) override { serviceMode[server] = on; }
    void EnableServiceMode(MonitorServer server, bool enabled) override {
        serviceModeEnabled[server] = enabled;
    }
    void SetServiceModeTip(MonitorServer server, const std::string& tip) override {
        serviceModeTip[server] = tip;
    }
    void ShowAccountStatus(MonitorAccount account, const std::string& text) override {
        accountStatus[account] = text;
    }
    void ShowVersion(const std::string& text) override { version = text; }
    void ShowWindow() override { window = "shown"; }
    void HideWindow() override { window = "hidden"; }
    void MinimizeWindow() override { window = "minimised"; }
    // Every attempt is counted. The icon and balloon fields change only when trayAvailable is
    // true; otherwise they keep their earlier values and the call returns false.
    bool AddTrayIcon(const std::string& tooltip, const std::string& title,
                     const std::string& balloon, int seconds) override {
        ++trayAttempts;
        if (!trayAvailable)
            return false;
        tray = true;
        trayTooltip = tooltip;
        balloonTitle = title;
        balloonText = balloon;
        balloonSeconds = seconds;
        return true;
    }
    void RemoveTrayIcon() override { tray = false; }
    void ShowTrayStatus(TrayBadge badge, const std::string& tooltip) override {
        trayBadges.push_back(badge);
        trayStatusTooltip = tooltip;
    }
    void CreateNotifiers(const NotifierLook& l) override { look = l; }
    // Only which notifier popped up and its text are kept; the three numeric arguments are
    // ignored.
    void PopupNotifier(MonitorNotifier which, const std::string& text, unsigned, unsigned,
                       unsigned) override {
        popups.push_back({which, text});
    }
    // The hook runs inside the call. A test can therefore change the INI or the fakes while the
    // sheet counts as open, before the controller carries on.
    void OpenSettingsSheet(int page) override {
        settingsPages.push_back(page);
        if (whileSettingsOpen)
            whileSettingsOpen();
    }
    // Questions go to their own list with icon None, so HasMessage does not see them. The answer
    // is answerYes, which is false unless a test sets it.
    bool AskYesNo(const std::string& caption, const std::string& text) override {
        questions.push_back({caption, text, MessageIcon::None});
        return answerYes;
    }
    void OpenPhpExtensions() override { ++phpExtensions; }
    void Quit(int exitCode) override { quitCodes.push_back(exitCode); }
    void NoteFailure(const std::string& text) override { notes.push_back(text); }

    // Searches message text only; captions are not matched.
    bool HasMessage(const std::string& part) const {
        for (const auto& m : messages)
            if (m.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::string title;
    std::map<MonitorServer, std::string> stateText, startStopCaption, restartCaption;
    std::map<MonitorServer, std::vector<std::string>> stateHistory;
    std::map<MonitorServer, ServerState> states;
    std::map<MonitorServer, bool> startStopEnabled, restartEnabled, serviceMode, serviceModeEnabled;
    std::map<MonitorServer, std::string> serviceModeTip;
    std::map<MonitorAccount, std::string> accountStatus;
    std::optional<std::string> version; // the version label, once shown
    std::vector<Message> messages;
    std::vector<Popup> popups;
    std::string window = "shown";
    bool trayAvailable = true;
    bool tray = false;
    int trayAttempts = 0;
    std::string trayTooltip, balloonTitle, balloonText;
    std::vector<TrayBadge> trayBadges; // every badge sent, in order
    std::string trayStatusTooltip;     // the last tooltip sent with a badge
    int balloonSeconds = 0;
    std::optional<NotifierLook> look;
    std::vector<int> settingsPages;
    int phpExtensions = 0;
    std::vector<int> quitCodes;
    std::vector<std::string> notes;          // failures the command line reports itself
    std::function<void()> whileSettingsOpen; // what the user does in the settings sheet
    std::vector<Message> questions;
    bool answerYes = false;
};

// An install directory with the files the start-up checks, a Halvex5.ini and the monitor
// over it. Tests change the INI and the fakes, then call Start().
class MonitorTest : public ::testing::Test {
protected:
    MonitorTest() {
        dir.Write("Server/Apache/conf/httpd.conf", "# test\nPort 8080\nListen 8080\n");
        dir.Write("Server/Apache/conf/mod/mod_php.conf", "\n");
        dir.Write("Server/Apache/conf/mod/mod_cgi_php.conf", "\n");
        dir.Write("Server/Apache/conf/virtual/hosts.conf", "\n");
        dir.Write("Server/PHP4/PHP.INI", "[PHP]\n");
        dir.Write("Server/MySQL/my.cnf", "[mysqld]\nport=3306\n");
        dir.Write("Server/MySQL/bin/mysqld.exe", "");
        dir.Write("Server/MySQL/bin/mysql", "");
        ini["Halvex"] = {{"LANG", "LANG_KR"},
                         {"AUTO_TRAY", "N"},
                         {"AUTO_START_APACHE", "N"},
                         {"AUTO_START_MYSQL", "N"},
                         {"UPDATE_URL", "http://127.0.0.1:9"},
                         {"HALVEXNET_URL", "http://127.0.0.1:9"},
                         {"DNIP_URL", "http://127.0.0.1:9"}};
        ini["MYSQL"] = {{"MYSQL_ROOT_PASS", "secret pw"}};
        ini["DDNS"] = {{"DDNS_AUTO_UPDATE", "N"}};
        SetLangInstallDir(dir.Path());
    }

    // The controller is reset first because MonitorParts hands it references to *apache and
    // *mysql. The servers must still exist when the controller is destroyed.
    ~MonitorTest() override {
        controller.reset();
        apache.reset();
        mysql.reset();
        if (languageLoaded) {
            // Back to the program's own texts for the tests that follow in this process.
            ini["Halvex"]["LANG"] = "LANG_KR";
            WriteIni();
            std::string lang;
            RecordingView messages;
            LoadLanguageModule(dir.Path(), "C", lang, messages);
        }
    }

    // Makes `lang` the language of the INI file and loads its module as the start-up does;
    // `moduleText` replaces the bundle's module file when given.
    bool UseLanguage(const std::string& lang, const std::optional<std::string>& moduleText = {}) {
        dir.Write(lang + ".lng", moduleText ? *moduleText
                                            : TempDir::Read(std::string(HALVEX_BUNDLE_SRC) +
                                                            "/lang/" + lang + ".lng"));
        ini["Halvex"]["LANG"] = lang;
        WriteIni();
        std::string chosen;
        RecordingView messages;
        languageLoaded = true;
        return LoadLanguageModule(dir.Path(), "C", chosen, messages);
    }

    // Because std::map is ordered, sections and keys are written sorted by name, not in insertion
    // order. For example, {"DDNS": {"B": "2", "A": "1"}} becomes "[DDNS]\nA=1\nB=2\n". Each call
    // replaces the whole file.
    void WriteIni() {
        std::string text;
        for (const auto& [section, keys] : ini) {
            text += "[" + section + "]\n";
            for (const auto& [key, value] : keys)
                text += key + "=" + value + "\n";
        }
        dir.Write("Halvex5.ini", text);
    }

    // Builds the servers and the controller and runs the start-up.
    bool Start(bool sync = false) {
        WriteIni();
        apache = std::make_unique<CApacheServer>(context, dir.Path());
        mysql = std::make_unique<CMySQLServer>(context, dir.Path());
        CServerControl::StartStatusTimer(timers);
        MonitorParts parts{dir.Path(), "",
                           *apache,    *mysql,
                           timers,     shell,
                           processes,  network,
                           http,       sync ? static_cast<RequestRunner&>(syncRunner) : runner,
                           view};
        parts.servicesAvailable = servicesAvailable;
        parts.autoStartServers = autoStartServers;
        parts.relaunch = relaunch;
        parts.sites = sites;
        controller = std::make_unique<CMonitorController>(parts);
        return controller->OnInitDialog();
    }

    // Brings a console server to Running through its own button.
    void RunServer(int button) {
        controller->OnCommand(button);
        timers.Advance(1000);
    }

    // Resolved through whichever language module is loaded at the time of the call.
    std::string Text(unsigned id) const { return LoadLangString(id); }

    TempDir dir{"halvex-monitor"};
    std::map<std::string, std::map<std::string, std::string>> ini;
    ServerProcesses processes;
    FakeServiceManager services;
    OwnerNetwork network;
    // These members depend on services, processes, handles and network, which are declared above
    // them, so they are constructed after them and destroyed before them.
    SystemHandles handles{services, processes};
    SystemHandlesUse programUse{handles};
    ServerContext context{handles, processes, network};
    ManualTimerHost timers;
    RecordingShell shell;
    RecordingView view;
    ScriptedTransport http;
    ManualRequestRunner runner;
    SyncRequestRunner syncRunner;
    // Copied into MonitorParts by Start; the defaults give services and the automatic server
    // start.
    bool servicesAvailable = true;
    bool autoStartServers = true;
    bool relaunch = false;      // the monitor can be started again (a language change)
    SitesMenu* sites = nullptr; // the tray's Sites submenu, when a test gives one
    bool languageLoaded = false;
    std::unique_ptr<CApacheServer> apache;
    std::unique_ptr<CMySQLServer> mysql;
    std::unique_ptr<CMonitorController> controller;
};

} // namespace hvx::test

#pragma once

#include "core/common/TimerHost.h"
#include "core/monitor/MonitorCommands.h"
#include "core/monitor/MonitorMenu.h"
#include "core/monitor/MonitorServer.h"
#include "core/monitor/MonitorView.h"
#include "core/monitor/RequestRunner.h"
#include "core/monitor/TrayMenuSection.h"
#include "core/net/HttpTransport.h"
#include "core/servers/CMySQLServer.h"
#include "core/servers/CServerControl.h"
#include "core/servers/ServerState.h"
#include "core/system/HostNetwork.h"
#include "core/system/Processes.h"
#include "core/system/Shell.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace hvx {

// What the monitor controller works with. The program builds these from the platform
// layer and the Qt view; the headless monitor from the platform layer and a logging view;
// tests from fakes. Everything must outlive the controller.
struct MonitorParts {
    std::string installDir; // ends with "/"
    std::string lang;       // LANG chosen at start-up ("LANG_KR", ...); empty: read LANG
    CServerControl& apache; // normally a CApacheServer
    CMySQLServer& mysql;
    TimerHost& timers;
    Shell& shell;         // pages, folders, files, terminal programs, the service view
    Processes& processes; // starts the updater
    HostNetwork& network; // the owner of a taken port, the local address
    HttpTransport& http;  // DDNS and version check (used from the request runner's thread)
    RequestRunner& requests;
    MonitorView& view;
    // A service manager is there: the service-mode check boxes can be used.
    bool servicesAvailable = true;
    // False: no server is started by the start-up timer, whatever the settings say (a
    // monitor the command line starts for "--start mysql" starts MariaDB alone).
    bool autoStartServers = true;
    // The monitor can be started again once this one has ended (a language change keeps
    // the servers running for it); false: the monitor just ends.
    bool relaunch = false;
    // The tray menu's "Sites" submenu and its commands; null: no such submenu.
    TrayMenuSection* sites = nullptr;
};

// The whole behaviour of the status window and its tray, without any window: start-up,
// the timers, the buttons and check boxes, every command id, the notifier clicks and the
// shutdown. The view only shows what it is told and forwards user actions here. It owns a
// ServerPanel per server with its ServiceModeSwitch, the online services (the DDNS
// accounts and the version check), the desktop actions and the menus, and routes each
// command to the one it is about.
class CMonitorController {
public:
    explicit CMonitorController(MonitorParts parts);
    ~CMonitorController();
    CMonitorController(const CMonitorController&) = delete;
    CMonitorController& operator=(const CMonitorController&) = delete;

    // Start-up: checks the install, reads the settings, sets service modes, creates the
    // tray icon and the notifiers, refreshes the status and starts timers 20000, 10, 20.
    // False when a configuration file is missing: message 139 is shown, the view is asked
    // to quit and no timer is started, so no server starts.
    bool OnInitDialog();

    // Runs a command of the command table; unknown ids do nothing. Commands that are not
    // enabled (IsCommandEnabled) do nothing either. A start, stop or restart of a server
    // cancels that server's pending auto-start, so a stop is never undone by it.
    void OnCommand(int command, CommandOrigin origin = CommandOrigin::User);
    // Takes the first look for servers of this install left running (the start-up does it
    // on the first turn of the event loop); the channel calls it before answering anything,
    // so no request meets a taken-over server shown "Stopped". Runs once.
    void PollServersOnce();
    // Cancels the server's pending auto-start without commanding it: the command line says
    // so first for every server it names, also when the server is already as it asks.
    void CancelAutoStart(MonitorServer server);
    // Whether the command would do something now (a request of its own kind still running
    // or a service-mode switch under way makes its button inactive).
    bool IsCommandEnabled(int command) const;

    // The tray icon's activation (double click, or the single click of hosts that send
    // only that): the tray menu's default command.
    void OnTrayActivated();
    // A click on any notifier: starts the updater and quits while an update is announced,
    // else shows the window.
    void OnNotifierClick();
    // "Halvex5 --update --yes": starts the updater as the notice's click does, announced
    // or not; true when it runs (the caller then ends the monitor with Quit), false with
    // the reason in `error` (no box is shown: the command line says it).
    bool StartUpdater(std::string& error);

    // Menus 139 (tray: every item enabled) and 190 (context: the page items only while
    // Apache runs, the console only while MySQL runs), from the current language module.
    // A module that lacks the menu gives the program's own menu.
    MonitorMenu BuildTrayMenu() const;
    MonitorMenu BuildContextMenu() const;

    // The end of the monitor, the same for command 134, a signal, the end of the desktop
    // session and the updater start: timers stopped, console-mode servers stopped (but for
    // a language change, whose next monitor takes them over)
    // (MySQL with the stored root password, empty by default), service-mode servers left
    // running, the tray icon removed. Runs once; later calls do nothing.
    void Shutdown();
    // Shutdown, then the view's Quit(exitCode). Command 134 does this with 0.
    void Quit(int exitCode = 0);

    // Status as last refreshed, for the headless monitor.
    ServerState ApacheState() const;
    ServerState MysqlState() const;
    bool IsServiceMode(MonitorServer server) const;
    // The failures of `server` so far (start refused, stop refused), counted whoever asked,
    // and whether the last one still stands (the tray shows it).
    ServerFailureRecord LastFailure(MonitorServer server) const;
    // The Port value of httpd.conf, as the page addresses use it.
    std::string ApachePort() const;
    // "http://127.0.0.1:<port>/" and friends: the address command 169, 140 or 145 opens.
    std::string PageAddress(int command) const;
    // False while no tray icon could be made: Hide then minimises the window.
    bool HasTray() const;
    // A notifier click starts the updater (the version popup was the last announcement).
    bool IsUpdateAvailable() const;
    bool IsShutDown() const;
    // The shutdown left the console servers running for the monitor started after this
    // one (a language change): the end must not stop them.
    bool KeepsServersRunning() const;

    // Called whenever a refresh shows a new state for a server (also the first refresh), and
    // again when a Starting or Stopping server says what it is doing (its status detail).
    using StateObserver = std::function<void(MonitorServer server, ServerState state)>;
    void SetStateObserver(StateObserver observer);
    // One more, beside the one SetStateObserver sets (the command line's watchers).
    void AddStateObserver(StateObserver observer);

    // Pieces of the window's behaviour, public for the headless monitor and the tests.
    void LoadSettings();
    void RefreshStatus();
    void HideToTray();

    // Port value of "<installDir>Server/Apache/conf/httpd.conf": the rest of the first line
    // starting (after blanks and tabs) with "Port", less the one character after the
    // name; empty when there is none or the file cannot be read.
    static std::string ReadApachePort(const std::string& installDir);
    // Interval of timer 30 for a DDNS_AUTO_TIME text (minutes): 10 ms for "0", an empty
    // text, a negative number or no number; at most 2147483647 ms.
    static unsigned DdnsIntervalMs(std::string_view autoTime);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace hvx

#pragma once

#include "core/common/TimerHost.h"
#include "core/monitor/MonitorInstall.h"
#include "core/monitor/MonitorServer.h"
#include "core/monitor/MonitorView.h"
#include "core/servers/CServerControl.h"
#include "core/system/HostNetwork.h"

#include <functional>
#include <optional>
#include <string>

namespace hvx {

class CMySQLServer;

// One server as the status window shows and commands it: its state text, its buttons'
// captions and whether they can be used, its service-mode check box, its pending
// auto-start, its start, stop and restart, the failures it had and who hears of them, and
// the watch on its events (a state that changes, an end nobody asked for).
class ServerPanel {
public:
    // Called whenever the panel shows a new state for its server (also the first time), and
    // when the detail a Starting or Stopping server gives changes (StateText has it).
    using StateShown = std::function<void(MonitorServer server, ServerState state)>;
    // Called when a failure of the server is recorded, before the user is told of it.
    using FailureNoted = std::function<void(MonitorServer server)>;

    struct Parts {
        const MonitorInstall& install;
        MonitorView& view;
        TimerHost& timers;
        HostNetwork& network; // who holds a taken port
        StateShown shown;
        FailureNoted failed = nullptr;
    };

    // `mysql`: the same server when it is MySQL, whose stored password and options are
    // handed to it before each command.
    ServerPanel(MonitorServer which, CServerControl& server, CMySQLServer* mysql, Parts parts);
    ~ServerPanel();
    ServerPanel(const ServerPanel&) = delete;
    ServerPanel& operator=(const ServerPanel&) = delete;

    MonitorServer Which() const { return m_which; }
    CServerControl& Server() { return m_server; }
    const CServerControl& Server() const { return m_server; }
    ServerState State() const { return m_server.GetState(); }
    // The state as the panel shows it now, in the program's language.
    const std::string& StateText() const { return m_stateText; }
    bool IsRunning() const { return m_server.IsRunning(); }
    // "Apache" or "MySQL", as messages name the server.
    const char* Label() const;

    // Follows the server's events: `onEvent` runs when one changed its state; an end
    // nobody asked for right after a start is reported with its reason. Unwatch stops both
    // (a report still queued is dropped).
    void Watch(std::function<void()> onEvent);
    void Unwatch();

    // The service mode as the start-up finds it: on when the server's service starts
    // with the session; without a service manager off, and the check box unusable (`why`).
    void SetUpServiceMode(bool servicesAvailable, const std::string& why);
    // The check box's mark, as the last switch left it.
    bool ServiceModeShown() const { return m_serviceModeShown; }
    void ShowServiceMode(bool on);

    // Shows the server's state, its buttons and its check box (what changed only).
    void Refresh();
    // A stop the server refused (a wrong stored password, say) put it back to Running;
    // the user hears why once.
    void ReportStopFailure();

    // The start-up timer's start: only when still pending (no one started or stopped the
    // server since the monitor began), and only when it is not running yet.
    void SetAutoStart(bool pending) { m_autoStartPending = pending; }
    bool AutoStartPending() const { return m_autoStartPending; }
    void RunAutoStart();

    // Whether the start/stop button and the restart button would do something now.
    bool CanStartStop() const;
    bool CanRestart() const { return IsRunning(); }
    // A command about this server came from `origin`: failures of what it asked for go
    // back to the command line (no box) or to the desktop.
    void NoteCommandOrigin(CommandOrigin origin);
    void StartStop();
    void Restart();
    // Starts the server a restart stopped, once it has gone.
    void StartIfRestartPending();
    // Hands MySQL its stored password and options (MySQL only).
    void HandMysqlSettings();
    // The end of the monitor: a console server is stopped (MySQL with the stored root
    // password, empty by default); a service-mode server keeps running.
    void StopForExit();

    // Where Apache answers: the port it runs on (noted at its start), else the one it will
    // start on.
    std::string ListenPort() const;

    // The failures of this server so far.
    const ServerFailureRecord& LastFailure() const { return m_failures; }

private:
    unsigned Start();
    void ReportFailure(const ServerFailure& failure, const std::string& text);
    void ReportStartFailure(unsigned result);
    // The reason that follows the start error's text, in the current language.
    std::string StartFailureReason(ServerFailure& failure);
    void OnEnded();
    int StartFailedTimer() const;

    MonitorServer m_which;
    CServerControl& m_server;
    CMySQLServer* m_mysql;
    Parts m_parts;
    bool m_watching = false;
    int m_stateShown = -1;     // -1: the first refresh writes the state
    std::string m_stateText;   // the text written for it
    std::string m_detailShown; // the server's status detail written into that text
    int m_captionsShown = -1;  // the running flag the captions were written for
    bool m_serviceModeShown = false;
    bool m_autoStartPending = false; // the start-up timer is still to start it
    bool m_commandLineOwns = false;  // its last command came from the command line
    ServerFailureRecord m_failures;
    // The port Apache was started on (or found running on); unset while it is stopped.
    // Until Apache restarts, a port changed in httpd.conf is not where it answers.
    std::optional<std::string> m_listenPort;
};

} // namespace hvx

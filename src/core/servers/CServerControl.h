#pragma once

#include "core/common/TimerHost.h"
#include "core/servers/ServerContext.h"
#include "core/servers/ServerEventWatch.h"
#include "core/servers/ServerFailure.h"
#include "core/servers/ServerState.h"
#include "core/system/ProcessInfo.h"
#include "core/system/ServiceHandle.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// A server the monitor controls, as a service of the service manager or as a hidden
// console process. Holds the four-valued state and the restart flag; every constructed
// object enters a process-wide table of 10 slots that StatusTimerProc polls every 700 ms.
class CServerControl {
public:
    static constexpr int kTableSlots = 10;
    static constexpr int kStatusTimerId = 7000;
    static constexpr unsigned kStatusIntervalMs = 700;

    CServerControl(ServerContext& context, std::string_view name);
    virtual ~CServerControl();
    CServerControl(const CServerControl&) = delete;
    CServerControl& operator=(const CServerControl&) = delete;

    // 0 when started (or when nothing was to be done), 1 when the port is taken, else
    // the error code of the failed launch; GetStartFailure then says why, as a kind.
    virtual unsigned Start();
    virtual unsigned Stop();
    virtual unsigned InstallService() = 0;
    virtual unsigned RemoveService() = 0;
    virtual bool CanStart() { return true; }
    virtual unsigned StartConsole() = 0;
    virtual unsigned StopConsole() = 0;
    virtual int ReadConfig() { return 0; }

    ServerState GetState() const { return m_nState; }
    bool IsRunning() const { return m_nState == Running; }
    bool SetServiceMode(bool serviceMode);
    bool IsServiceMode() const { return m_bServiceMode; }
    bool IsRestartPending() const { return m_bRestartPending; }
    void SetRestartPending(bool pending) { m_bRestartPending = pending; }
    void SetConfigFile(std::string_view path);
    const std::string& GetConfigFile() const { return m_szConfigPath; }
    bool ReopenService();
    bool CloseService();
    unsigned ReadStartType();

    const std::string& GetName() const { return m_szName; }
    int GetPort() const { return m_nPort; }
    // Why the last Start returned non-zero (Kind::None after a start that went well).
    const ServerFailure& GetStartFailure() const { return m_startFailure; }
    const ProcessInfo& GetProcessInfo() const { return m_procInfo; }
    bool HasService() const { return static_cast<bool>(m_hService); }

    // Refreshes this server's state from its service or its console process. In console
    // mode the first pass also takes over a server of this install directory that an
    // earlier monitor left running, and a Stopping server whose stop program failed goes
    // back to Running with the reason (GetStopFailure).
    void PollStatus();

    // Called when an event (not the poll) has changed the state: the owner shows it at
    // once. Runs from the event loop, outside the poller's pass.
    using StateListener = std::function<void()>;
    void SetStateListener(StateListener listener) { m_stateListener = std::move(listener); }
    // Called when the console server ended without being asked to (it was running, said it
    // was going down, or ended right after its start), not when a restart is pending. It
    // is called from inside the poller's pass: a listener queues what it does about it.
    void SetEndListener(StateListener listener) { m_endListener = std::move(listener); }
    // True while the console server's end is watched by an event (not only by the poll).
    bool WatchesProcessEvents() const { return m_events.WatchesProcess(); }
    // What the server last said it is doing while it is Starting or Stopping ("Shutdown in
    // progress"), on one line and at most kStatusDetailMaxBytes long; empty when it said
    // nothing since, and always empty once it is Running or Stopped.
    const std::string& GetStatusDetail() const;
    static constexpr std::size_t kStatusDetailMaxBytes = 100;

    // Why the last stop of a running server failed, in words for the user ("access denied
    // for root: the stored password is wrong"); empty when it did not fail. The reason
    // also goes to the context's message sink, when there is one.
    const std::string& GetStopFailure() const { return m_szStopFailure; }
    void ClearStopFailure() { m_szStopFailure.clear(); }

    // The console server this object launched ended on its own within its first
    // kStartWatchPolls polls (about 10 s): it did not really start. Set when the poll sees it
    // gone (the owner is told as for any unasked end), cleared by the next Start.
    static constexpr int kStartWatchPolls = 15;
    bool EndedRightAfterStart() const { return m_bEndedAfterStart; }
    // Why such a start failed, in the server's own words (its log); empty when unknown.
    virtual std::string StartFailureReason() { return {}; }
    // The same as a kind: EndedAtStart with the reason as its detail, or what the server
    // knows better (Apache: ConfigBroken with its own line).
    virtual ServerFailure EndedAtStartFailure();
    // The program file a console start runs (for the failure that it is missing).
    virtual std::string ProgramPath() const { return {}; }

    // The process of this server of this install directory that runs already (left by an
    // earlier monitor, or started by hand); 0 when there is none. Start and the first
    // poll take it over, so a second server is never started on the same data or port.
    virtual int FindOwnServerProcess() { return 0; }

    // The program files of this install that run as this server (stand-ins included); a
    // process is taken over only when it runs one of these or a system server program.
    virtual std::vector<std::string> OwnPrograms() const { return {}; }
    // The accounts root starts this server (or its workers) to run as.
    virtual std::vector<std::string> ServiceAccounts() const { return {}; }
    // The account name that stands for the owner of the install directory: started by
    // root, both servers run as that user when it is not root.
    static constexpr const char* kInstallOwnerAccount = "(install directory owner)";

    // The poller: one pass over the table. Runs every 700 ms once StartStatusTimer has
    // put it on a timer host.
    static void StatusTimerProc();
    static void StartStatusTimer(TimerHost& host);
    static CServerControl* TableSlot(int index);

protected:
    // What the end of the stop program means for a server that still runs.
    enum class StopVerdict {
        Accepted, // the server is on its way down: it stays Stopping until it has gone
        Retry,    // not heard yet (the server does not take connections yet): send again
        Refused,  // it will not stop: back to Running, with the reason
    };
    static constexpr int kStopAttempts = 40;

    // The stop program of this server ended with `exit`; `reason` gets the words for the
    // user when the verdict is not Accepted.
    virtual StopVerdict JudgeStopExit(const ChildExit& exit, std::string* reason);

    // The console server is launched or taken over: its end and its readiness are watched
    // from now on, when the program has event sources.
    void WatchServerEvents();
    // The sources that tell this server is ready (Apache: its pid file); true when any.
    virtual bool WatchReadiness() { return false; }
    // Whether the server takes connections now: its port is held (a server without a port
    // counts when no readiness source is watched).
    bool AnswersNow();
    void OnServerEvent(const ServerEvent& event);

    // Ends what is left of a crashed server of this install directory (processes that
    // still hold its port with nobody to stop them); true when any was ended.
    virtual bool EndLeftoverProcesses() { return false; }

    // True when `entry` (of `list`) may be taken for this server: its user and its program
    // file are trusted (IsTrustedServerProcess), not just its command line.
    bool IsTrustedProcess(const ProcessEntry& entry, const std::vector<ProcessEntry>& list);
    // The install directory this server belongs to (its owner is a service account).
    std::string m_szInstallDir;

    // Launches the stop program hidden, keeping its output, and watches it.
    unsigned LaunchStopProgram(const std::string& commandLine, LaunchOptions options);

    ServerContext& m_context;
    ProcessInfo m_procInfo;
    ServiceHandle m_hService;
    int m_nPort = 0;
    std::string m_szName;
    ServerState m_nState = Stopped;
    bool m_bServiceMode = false;
    bool m_bRestartPending = false;
    std::string m_szConfigPath;

    // The stop program being watched (0: none) and how often it was sent for this stop.
    int m_stopProgramId = 0;
    int m_stopAttempts = 0;
    std::string m_szStopFailure;
    bool m_bLookedForOwnServer = false;
    // Polls since this object launched its console server (-1: not watching).
    int m_pollsSinceStart = -1;
    bool m_bEndedAfterStart = false;

    ServerEventWatch m_events;
    // Readiness is said by an event: "Running" waits for it (or for the port answering).
    bool m_bReadinessWatched = false;
    // Stopping because the server said so (its pid file went, "STOPPING=1"), not because
    // it was asked; polls since then, to come back to Running if it does not end.
    bool m_bStoppingByEvent = false;
    int m_pollsStoppingByEvent = 0;
    std::string m_szStatusDetail;
    StateListener m_stateListener;
    StateListener m_endListener;
    ServerFailure m_startFailure;

private:
    // PollStatus without its last step (the status detail of a server that has arrived
    // is dropped there).
    void PollState();
    // The kind of a failed console launch with error code `err`.
    ServerFailure LaunchFailure(unsigned err) const;
    // The console server has ended: Stopped, its owner told when nobody asked for it.
    void MarkGone();
    void CheckStopProgram();
    bool IsTrustedPid(int processId);
    bool WaitForPortToFree();

    static std::array<CServerControl*, kTableSlots>& Table();
};

// Keeps at most `limit` characters, as a fixed buffer of limit + 1 did.
std::string CutText(std::string_view text, std::size_t limit);

// A status note of another process made fit to show: its control characters become
// blanks, blanks at its ends go, and a text longer than `limit` bytes is cut before a UTF-8
// character (not inside one) and ends in "...".
std::string CleanStatusNote(std::string_view note, std::size_t limit);

} // namespace hvx

#include "core/servers/CServerControl.h"

#include "core/common/LastOutputLine.h"
#include "core/lang/LoadLangString.h"
#include "core/servers/OwnServerProcesses.h"
#include "core/system/WindowsCodes.h"

#include <algorithm>

namespace hvx {

std::string CutText(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

std::string CleanStatusNote(std::string_view note, std::size_t limit) {
    std::string text;
    text.reserve(std::min(note.size(), limit + 3));
    for (const char c : note) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte < 0x20 || byte == 0x7f) ? ' ' : c;
    }
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    text = text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text + "...";
}

const std::string& CServerControl::GetStatusDetail() const {
    static const std::string none;
    return m_nState == Starting || m_nState == Stopping ? m_szStatusDetail : none;
}

std::array<CServerControl*, CServerControl::kTableSlots>& CServerControl::Table() {
    static std::array<CServerControl*, kTableSlots> table{};
    return table;
}

CServerControl* CServerControl::TableSlot(int index) {
    if (index < 0 || index >= kTableSlots)
        return nullptr;
    return Table()[static_cast<std::size_t>(index)];
}

CServerControl::CServerControl(ServerContext& context, std::string_view name)
    : m_context(context), m_szName(CutText(name, 31)),
      m_events(context.events, context.fdWatch,
               [this](const ServerEvent& event) { OnServerEvent(event); }) {
    m_hService = m_context.handles.ScmOpenService(m_szName);
    m_procInfo = {};
    m_nPort = 0;
    m_nState = Stopped;
    for (auto& slot : Table()) {
        if (slot == nullptr) {
            slot = this;
            break;
        }
    }
}

CServerControl::~CServerControl() {
    m_events.Clear();
    m_hService.Close();
    for (auto& slot : Table()) {
        if (slot == this)
            slot = nullptr;
    }
}

unsigned CServerControl::Start() {
    m_startFailure = {};
    if (m_nState != Stopped)
        return 0;
    if (!CanStart())
        return 0;
    m_nState = Starting;
    m_szStatusDetail.clear();
    if (m_bServiceMode) {
        if (!m_hService)
            m_hService = m_context.handles.ScmOpenService(m_szName);
        m_context.handles.ScmStartService(m_hService);
        return 0;
    }
    SystemHandlesUse use(m_context.handles);
    int pid = 0;
    m_bStoppingByEvent = false;
    if (m_context.handles.FindProcessByName(m_szName, &pid, nullptr) && IsTrustedPid(pid)) {
        m_procInfo = {};
        m_procInfo.processId = pid;
        WatchServerEvents();
        return 0;
    }
    // This install's server runs already (an earlier monitor ended without stopping it):
    // take it over rather than start a second one on the same data and port.
    m_bLookedForOwnServer = true;
    if (const int own = FindOwnServerProcess()) {
        m_procInfo = {};
        m_procInfo.processId = own;
        WatchServerEvents();
        return 0;
    }
    // Ask before launching: the server's own program would only fail later, out of
    // sight, when its port is taken. The configuration is read again first, so the
    // question is about the port the server is about to use (the settings page may have
    // changed it since).
    ReadConfig();
    if (m_nPort > 0) {
        PortStatus port = m_context.network.ProbePort(m_nPort);
        // Held by what is left of this install's own crashed server: end that, then start.
        if (port == PortStatus::InUse && EndLeftoverProcesses() && WaitForPortToFree())
            port = PortStatus::Free;
        if (port == PortStatus::InUse) {
            m_startFailure = {ServerFailure::Kind::PortTaken, 1, m_nPort};
            return 1;
        }
        if (port == PortStatus::Denied) {
            m_startFailure = {ServerFailure::Kind::NoRights, win::kErrorAccessDenied, m_nPort};
            return win::kErrorAccessDenied;
        }
    }
    m_bEndedAfterStart = false;
    const unsigned err = StartConsole();
    if (err == 0) {
        m_pollsSinceStart = 0;
        WatchServerEvents();
        return 0;
    }
    m_events.Clear();
    if (m_context.network.IsPortInUse(m_nPort)) {
        m_startFailure = {ServerFailure::Kind::PortTaken, 1, m_nPort};
        return 1;
    }
    m_startFailure = LaunchFailure(err);
    return err;
}

ServerFailure CServerControl::LaunchFailure(unsigned err) const {
    ServerFailure failure{ServerFailure::Kind::Other, err, m_nPort};
    if (err == win::kErrorFileNotFound || err == win::kErrorPathNotFound) {
        failure.kind = ServerFailure::Kind::ProgramMissing;
        failure.path = ProgramPath();
    } else if (err == win::kErrorAccessDenied) {
        failure.kind = ServerFailure::Kind::NoRights;
        failure.path = ProgramPath();
    }
    return failure;
}

ServerFailure CServerControl::EndedAtStartFailure() {
    ServerFailure failure{ServerFailure::Kind::EndedAtStart, 0, m_nPort};
    failure.detail = StartFailureReason();
    return failure;
}

unsigned CServerControl::Stop() {
    unsigned result = 0;
    m_pollsSinceStart = -1; // an end asked for is no failed start
    m_bStoppingByEvent = false;
    if (m_nState == Running) {
        m_szStatusDetail.clear();
        m_szStopFailure.clear();
        m_stopAttempts = 0;
        m_stopProgramId = 0;
        if (m_bServiceMode) {
            m_context.handles.ScmStopService(m_hService);
            m_nState = Stopping;
        } else {
            result = StopConsole();
            if (result == 0)
                m_nState = Stopping;
        }
    }
    m_bRestartPending = false;
    return result;
}

bool CServerControl::SetServiceMode(bool serviceMode) {
    m_bServiceMode = serviceMode;
    return true;
}

void CServerControl::SetConfigFile(std::string_view path) {
    m_szConfigPath = CutText(path, 259);
}

bool CServerControl::ReopenService() {
    m_hService.Close();
    m_context.processes.Sleep(200);
    m_hService = m_context.handles.ScmOpenService(m_szName);
    return static_cast<bool>(m_hService);
}

bool CServerControl::CloseService() {
    m_hService.Close();
    return true;
}

unsigned CServerControl::ReadStartType() {
    const std::string key = CutText("SYSTEM\\CurrentControlSet\\Services\\" + m_szName, 259);
    return m_context.handles.ReadRegistryDword(key, "Start");
}

void CServerControl::PollStatus() {
    PollState();
    // What the server said while it was on its way is no longer news once it has arrived.
    if (m_nState == Running || m_nState == Stopped)
        m_szStatusDetail.clear();
}

void CServerControl::PollState() {
    if (m_bServiceMode && m_hService) {
        unsigned state = 0;
        if (!m_context.handles.ScmQueryStatus(m_hService, &state))
            return;
        switch (state) {
        case win::kServiceStopped:
            m_nState = Stopped;
            break;
        case win::kServiceRunning:
            m_nState = Running;
            break;
        case win::kServiceStopPending:
            m_nState = Stopping;
            break;
        case win::kServiceStartPending:
        case win::kServiceContinuePending:
        case win::kServicePausePending:
        case win::kServicePaused:
            m_nState = Starting;
            break;
        default:
            break;
        }
        return;
    }
    if (!m_bLookedForOwnServer && m_procInfo.processId == 0 && m_nState == Stopped) {
        // Once, at the start: a server of this install that an earlier monitor left
        // running is this object's server, shown Running and stopped like our own.
        m_bLookedForOwnServer = true;
        if (const int own = FindOwnServerProcess()) {
            m_procInfo.processId = own;
            WatchServerEvents();
        }
    }
    const bool gone =
        m_procInfo.processId == 0 || !m_context.processes.IsProcessAlive(m_procInfo.processId);
    if (gone) {
        MarkGone();
    } else if (m_nState != Stopping) {
        // "Running" is a promise that the server takes connections. With its readiness
        // watched, a live process is not enough: the event says it, or (should the event
        // be missed) the poll finds its port answering.
        if (m_nState == Running || !m_events.Available() || AnswersNow())
            m_nState = Running;
        else
            m_nState = Starting;
        if (m_pollsSinceStart >= 0 && ++m_pollsSinceStart >= kStartWatchPolls)
            m_pollsSinceStart = -1; // it has been up long enough: started
    } else if (m_bStoppingByEvent && m_stopProgramId == 0) {
        // It said it was going down but still runs after about 10 s: it did not go.
        if (++m_pollsStoppingByEvent >= kStartWatchPolls) {
            m_bStoppingByEvent = false;
            m_nState = Running;
        }
    } else {
        CheckStopProgram();
    }
}

void CServerControl::MarkGone() {
    const bool unasked =
        (m_nState == Running || m_nState == Starting || m_bStoppingByEvent) && !m_bRestartPending;
    if (unasked && m_pollsSinceStart >= 0)
        m_bEndedAfterStart = true;
    const bool tell = unasked && (m_nState == Running || m_bStoppingByEvent || m_bEndedAfterStart);
    if (tell && m_endListener)
        m_endListener();
    m_pollsSinceStart = -1;
    m_procInfo = {};
    m_nState = Stopped;
    m_szStatusDetail.clear();
    m_stopProgramId = 0;
    m_bStoppingByEvent = false;
    m_bReadinessWatched = false;
    m_events.Clear();
}

void CServerControl::WatchServerEvents() {
    if (!m_events.Available() || m_bServiceMode || m_procInfo.processId == 0)
        return;
    m_events.WatchProcess(m_procInfo.processId);
    m_bReadinessWatched = WatchReadiness();
}

bool CServerControl::AnswersNow() {
    if (m_nPort <= 0)
        return !m_bReadinessWatched;
    return m_context.network.ProbePort(m_nPort) == PortStatus::InUse;
}

// What the kernel told, as it happened. The state changes here only as the poll would
// change it later; the owner hears of a change at once.
void CServerControl::OnServerEvent(const ServerEvent& event) {
    // An ended process stays readable: its watch must go, whatever else happens.
    if (event.kind == ServerEvent::Kind::ProcessEnded &&
        (m_bServiceMode || m_procInfo.processId == 0)) {
        m_events.Clear();
        return;
    }
    if (m_bServiceMode)
        return;
    const ServerState before = m_nState;
    const std::string detailBefore = m_szStatusDetail;
    switch (event.kind) {
    case ServerEvent::Kind::ProcessEnded:
        // A child of ours is reaped here, as the poll would; the answer is known already.
        (void)m_context.processes.IsProcessAlive(m_procInfo.processId);
        MarkGone();
        break;
    case ServerEvent::Kind::FileReady:
        // The pid file is in place: the server is ready once its port answers too (it
        // binds the port before it writes the file; else the poll sees it shortly).
        if (m_procInfo.processId != 0 && m_nState == Starting && AnswersNow())
            m_nState = Running;
        break;
    case ServerEvent::Kind::Ready:
        if (m_procInfo.processId != 0 && m_nState == Starting)
            m_nState = Running;
        break;
    case ServerEvent::Kind::FileRemoved:
    case ServerEvent::Kind::Stopping:
        if (m_nState == Running) {
            m_nState = Stopping;
            m_bStoppingByEvent = true;
            m_pollsStoppingByEvent = 0;
            m_szStatusDetail.clear();
        }
        break;
    case ServerEvent::Kind::Status:
        // Said on the way up or down, it tells the user what takes the time (recovery,
        // the buffer pool being saved); said when the server has arrived, it is not shown
        // ("Taking your SQL requests now..." comes with READY=1).
        if (m_nState == Starting || m_nState == Stopping)
            m_szStatusDetail = CleanStatusNote(event.text, kStatusDetailMaxBytes);
        break;
    }
    if (m_nState == Running || m_nState == Stopped)
        m_szStatusDetail.clear();
    if ((m_nState != before || m_szStatusDetail != detailBefore) && m_stateListener)
        m_stateListener();
}

bool CServerControl::IsTrustedProcess(const ProcessEntry& entry,
                                      const std::vector<ProcessEntry>& list) {
    ProcessTrust trust = m_context.processes.ServerTrust();
    if (trust.userId == 0 && !m_szInstallDir.empty()) {
        const int owner = m_context.processes.PathOwnerId(m_szInstallDir);
        if (owner > 0)
            trust.serviceAccounts.push_back({kInstallOwnerAccount, owner});
    }
    return IsTrustedServerProcess(entry, list, trust, OwnPrograms(), ServiceAccounts());
}

bool CServerControl::IsTrustedPid(int processId) {
    std::vector<ProcessEntry> list;
    if (!m_context.processes.ListProcesses(list))
        return false;
    for (const auto& entry : list) {
        if (entry.processId == processId)
            return IsTrustedProcess(entry, list);
    }
    return false;
}

unsigned CServerControl::LaunchStopProgram(const std::string& commandLine, LaunchOptions options) {
    options.hidden = true;
    options.keepOutput = true;
    ProcessInfo info;
    const unsigned err = m_context.processes.CreateProcess(commandLine, options, &info);
    m_stopProgramId = err == 0 ? info.processId : 0;
    ++m_stopAttempts;
    return err;
}

CServerControl::StopVerdict CServerControl::JudgeStopExit(const ChildExit& exit,
                                                          std::string* reason) {
    if (exit.exitCode == 0)
        return StopVerdict::Accepted;
    const std::string line = LastOutputLine(exit.output);
    if (reason) {
        *reason =
            m_szName + " could not be stopped: " +
            (line.empty() ? "its stop program ended with code " + std::to_string(exit.exitCode)
                          : line);
    }
    return StopVerdict::Refused;
}

// The stop program of a server that still runs has ended: judge its end. A stop that
// cannot succeed must not leave the server Stopping for ever, where every later Start and
// Stop would be ignored.
void CServerControl::CheckStopProgram() {
    if (m_stopProgramId == 0)
        return;
    const auto exit = m_context.processes.TakeChildExit(m_stopProgramId);
    if (!exit)
        return;
    m_stopProgramId = 0;
    std::string reason;
    StopVerdict verdict = JudgeStopExit(*exit, &reason);
    if (verdict == StopVerdict::Accepted)
        return;
    if (verdict == StopVerdict::Retry && m_stopAttempts < kStopAttempts && StopConsole() == 0)
        return;
    m_nState = Running;
    // A restart asked for with this stop cannot happen now; left pending, it would start
    // the server again whenever it ends later, and hide that end from the owner.
    m_bRestartPending = false;
    m_szStopFailure = reason.empty() ? m_szName + " could not be stopped" : reason;
    if (m_context.messages)
        m_context.messages->ShowMessage(LoadLangString(104), m_szStopFailure,
                                        MessageIcon::Exclamation);
}

bool CServerControl::WaitForPortToFree() {
    for (int i = 0; i < 60; ++i) {
        if (m_context.network.ProbePort(m_nPort) != PortStatus::InUse)
            return true;
        m_context.processes.Sleep(50);
    }
    return false;
}

void CServerControl::StatusTimerProc() {
    for (int i = 0; i < kTableSlots; ++i) {
        // A slot is read afresh each time: a server may be destroyed between slots
        // only through its own destructor, which clears the slot.
        if (CServerControl* server = Table()[static_cast<std::size_t>(i)])
            server->PollStatus();
    }
}

void CServerControl::StartStatusTimer(TimerHost& host) {
    host.SetTimer(kStatusTimerId, kStatusIntervalMs, [] { StatusTimerProc(); });
}

} // namespace hvx

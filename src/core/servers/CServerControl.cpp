#include "core/servers/CServerControl.h"

#include "core/system/RegisteredMessages.h"
#include "core/system/WindowsCodes.h"

namespace hvx {

std::string CutText(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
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
    : m_context(context), m_szName(CutText(name, 31)) {
    m_hService = m_context.handles.ScmOpenService(m_szName);
    m_procInfo = {};
    m_nPort = 0;
    m_nState = Stopped;
    m_uStatusMsg = RegisterWindowMessage(CutText("HVX_" + m_szName, 49));
    for (auto& slot : Table()) {
        if (slot == nullptr) {
            slot = this;
            break;
        }
    }
}

CServerControl::~CServerControl() {
    m_hService.Close();
    for (auto& slot : Table()) {
        if (slot == this)
            slot = nullptr;
    }
}

unsigned CServerControl::Start() {
    if (m_nState != Stopped)
        return 0;
    if (!CanStart())
        return 0;
    m_nState = Starting;
    if (m_bServiceMode) {
        if (!m_hService)
            m_hService = m_context.handles.ScmOpenService(m_szName);
        m_context.handles.ScmStartService(m_hService);
        return 0;
    }
    SystemHandlesUse use(m_context.handles);
    int pid = 0;
    if (m_context.handles.FindProcessByName(m_szName, &pid, nullptr)) {
        m_procInfo = {};
        m_procInfo.processId = pid;
        return 0;
    }
    // Ask before launching: the server's own program would only fail later, out of
    // sight, when its port is taken. The configuration is read again first, so the
    // question is about the port the server is about to use (the settings page may have
    // changed it since).
    ReadConfig();
    if (m_nPort > 0) {
        const PortStatus port = m_context.network.ProbePort(m_nPort);
        if (port == PortStatus::InUse)
            return 1;
        if (port == PortStatus::Denied)
            return win::kErrorAccessDenied;
    }
    const unsigned err = StartConsole();
    if (err == 0)
        return 0;
    return m_context.network.IsPortInUse(m_nPort) ? 1 : err;
}

unsigned CServerControl::Stop() {
    unsigned result = 0;
    if (m_nState == Running) {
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
    const bool gone =
        m_procInfo.processId == 0 || !m_context.processes.IsProcessAlive(m_procInfo.processId);
    if (gone) {
        if (m_nState == Running && !m_bRestartPending && m_hOwner)
            m_hOwner->PostServerMessage(m_uStatusMsg, 0, 0);
        m_procInfo = {};
        m_nState = Stopped;
    } else if (m_nState != Stopping) {
        m_nState = Running;
    }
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

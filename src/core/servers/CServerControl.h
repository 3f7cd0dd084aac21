#pragma once

#include "core/common/TimerHost.h"
#include "core/servers/ServerContext.h"
#include "core/servers/ServerOwner.h"
#include "core/servers/ServerState.h"
#include "core/system/ProcessInfo.h"
#include "core/system/ServiceHandle.h"

#include <array>
#include <string>
#include <string_view>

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
    // the error code of the failed launch.
    virtual unsigned Start();
    virtual unsigned Stop();
    virtual unsigned Restart() = 0;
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
    void SetOwnerWindow(ServerOwner* owner) { m_hOwner = owner; }
    void SetConfigFile(std::string_view path);
    const std::string& GetConfigFile() const { return m_szConfigPath; }
    bool ReopenService();
    bool CloseService();
    unsigned ReadStartType();

    const std::string& GetName() const { return m_szName; }
    int GetPort() const { return m_nPort; }
    unsigned GetStatusMessage() const { return m_uStatusMsg; }
    const ProcessInfo& GetProcessInfo() const { return m_procInfo; }
    bool HasService() const { return static_cast<bool>(m_hService); }

    // Refreshes this server's state from its service or its console process.
    void PollStatus();

    // The poller: one pass over the table. Runs every 700 ms once StartStatusTimer has
    // put it on a timer host.
    static void StatusTimerProc();
    static void StartStatusTimer(TimerHost& host);
    static CServerControl* TableSlot(int index);

protected:
    ServerContext& m_context;
    ProcessInfo m_procInfo;
    ServiceHandle m_hService;
    int m_nPort = 0;
    unsigned m_uStatusMsg = 0;
    ServerOwner* m_hOwner = nullptr;
    std::string m_szName;
    ServerState m_nState = Stopped;
    bool m_bServiceMode = false;
    bool m_bRestartPending = false;
    std::string m_szConfigPath;

private:
    static std::array<CServerControl*, kTableSlots>& Table();
};

// Keeps at most `limit` characters, as a fixed buffer of limit + 1 did.
std::string CutText(std::string_view text, std::size_t limit);

} // namespace hvx

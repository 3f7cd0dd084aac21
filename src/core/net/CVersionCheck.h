#pragma once

#include "core/common/TimerHost.h"
#include "core/net/CHttpClient.h"
#include "core/net/ServiceAddresses.h"
#include "core/net/VersionCheckView.h"
#include "core/system/Processes.h"

#include <functional>
#include <string>

namespace hvx {

// The monitor's version check: 20 s after start it fetches the release file once; a release
// that differs from the local one is announced, and a click on the popup starts the updater
// and ends the monitor.
class CVersionCheck {
public:
    static constexpr int kTimerId = 20000;
    static constexpr unsigned kDelayMs = 20000;
    static constexpr unsigned kPopupShowMs = 500;
    static constexpr unsigned kPopupStayMs = 3000;
    static constexpr unsigned kPopupHideMs = 500;
    static constexpr unsigned kMessageId = 140;
    static constexpr const char* kBuiltInVersion = "200601230";

    CVersionCheck(CHttpClient& http, ServiceAddresses addresses, std::string installDir,
                  std::string localVersion, TimerHost& timers, VersionCheckView& view,
                  Processes& processes);

    // VERSION of section Halvex of the INI file, default the built-in release stamp.
    static std::string ReadLocalVersion(const std::string& installDir);

    // Starts timer 20000 (20 s), which runs CheckVersion once.
    void Schedule();
    void CheckVersion();
    // A click on any notifier: while an update is announced, starts the updater with
    // "\"<install>HVX_Update.exe\"" and quits; returns whether it did (otherwise the window
    // shows itself).
    bool OnNotifierClick();
    std::string UpdaterCommandLine() const;

    // The check in two steps, for callers that fetch off the user-interface thread: the
    // fetch MakeFetch returns runs on any thread and gives the remote release as compared
    // (empty when the request failed); ApplyRemote announces it on the user-interface
    // thread when it differs from the local one. Timer 20000 is the caller's.
    std::function<std::string(CHttpClient& http)> MakeFetch() const;
    void ApplyRemote(const std::string& remote);

    const std::string& LocalVersion() const { return m_strLocalVersion; }

private:
    CHttpClient& m_http;
    ServiceAddresses m_addresses;
    std::string m_strInstallDir;
    std::string m_strLocalVersion;
    TimerHost& m_timers;
    VersionCheckView& m_view;
    Processes& m_processes;
};

} // namespace hvx

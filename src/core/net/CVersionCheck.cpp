/*
 * Checks once whether a different release has been published and offers the updater. Schedule arms
 * a timer whose callback, CheckVersion, kills it, fetches the release file through the shared HTTP
 * client and compares the extracted release with the local one. Any difference, not only a higher
 * number, sets the view's update flag and pops the notice. MakeFetch and ApplyRemote split the
 * same comparison so that the network part can run elsewhere. OnNotifierClick acts only while the
 * flag is set: it launches the updater and quits.
 */
#include "core/net/CVersionCheck.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"
#include "core/net/ReleaseFile.h"

#include <utility>

namespace hvx {

CVersionCheck::CVersionCheck(CHttpClient& http, ServiceAddresses addresses, std::string installDir,
                             std::string localVersion, TimerHost& timers, VersionCheckView& view,
                             Processes& processes)
    : m_http(http), m_addresses(std::move(addresses)), m_strInstallDir(std::move(installDir)),
      m_strLocalVersion(std::move(localVersion)), m_timers(timers), m_view(view),
      m_processes(processes) {}

std::string CVersionCheck::ReadLocalVersion(const std::string& installDir) {
    return ReadProfileString("Halvex", "VERSION", kBuiltInVersion, IniPath(installDir));
}

void CVersionCheck::Schedule() {
    m_timers.SetTimer(kTimerId, kDelayMs, [this] { CheckVersion(); });
}

void CVersionCheck::CheckVersion() {
    // The timer is killed first so that it runs this check only once.
    m_timers.KillTimer(kTimerId);
    const std::string url = m_addresses.VersionFileUrl();
    const char* body = m_http.FetchDocument(url.c_str());
    // A failed request yields null, which is compared as empty text; MonitorRemoteVersion returns
    // it empty, so nothing is announced.
    const std::string remote = MonitorRemoteVersion(body != nullptr ? body : "");
    if (remote.empty() || remote == m_strLocalVersion)
        return;
    m_view.SetUpdateAvailable(true);
    m_view.PopupUpdate(LoadLangString(kMessageId), kPopupShowMs, kPopupStayMs, kPopupHideMs);
}

std::function<std::string(CHttpClient&)> CVersionCheck::MakeFetch() const {
    // The URL is copied into the closure, so the fetch never touches this object.
    return [url = m_addresses.VersionFileUrl()](CHttpClient& http) {
        const char* body = http.FetchDocument(url.c_str());
        return MonitorRemoteVersion(body != nullptr ? body : "");
    };
}

void CVersionCheck::ApplyRemote(const std::string& remote) {
    if (remote.empty() || remote == m_strLocalVersion)
        return;
    m_view.SetUpdateAvailable(true);
    m_view.PopupUpdate(LoadLangString(kMessageId), kPopupShowMs, kPopupStayMs, kPopupHideMs);
}

std::string CVersionCheck::UpdaterCommandLine() const {
    return FormatPath(fmt::kUpdaterCommand, m_strInstallDir);
}

bool CVersionCheck::OnNotifierClick() {
    if (!m_view.IsUpdateAvailable())
        return false;
    // The result is not checked: the monitor ends either way.
    m_processes.StartDetached(UpdaterCommandLine(), true);
    m_view.Quit();
    return true;
}

} // namespace hvx

#pragma once

#include "core/common/TimerHost.h"
#include "core/monitor/MonitorInstall.h"
#include "core/monitor/MonitorView.h"
#include "core/monitor/RequestRunner.h"
#include "core/net/CDnipClient.h"
#include "core/net/CHalvexnetClient.h"
#include "core/net/CHttpClient.h"
#include "core/net/CVersionCheck.h"
#include "core/net/HttpTransport.h"
#include "core/system/HostNetwork.h"
#include "core/system/Processes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace hvx {

// The monitor's Internet services: the two DDNS accounts (updated by their buttons and,
// when the settings say so, on timer 30) and the version check (once, on timer 20000).
// Each exchange runs on the request runner's thread; one of a kind at a time.
class OnlineServices : private HalvexnetView, private DnipView, private VersionCheckView {
public:
    struct Parts {
        const MonitorInstall& install;
        MonitorView& view;
        TimerHost& timers;
        RequestRunner& requests;
        Processes& processes;
        HostNetwork& network;
        HttpTransport& http;
        std::function<void()> quit; // the update notice's click ends the monitor
    };

    explicit OnlineServices(Parts parts);
    ~OnlineServices() override;
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // Makes the clients for the installed release `localVersion`.
    void Start(const std::string& localVersion);
    // Timer 20000: the version check, once.
    void ScheduleVersionCheck();
    // The accounts' names on their status lines.
    void ShowServiceNames();
    // Updates both accounts now, then every `autoTime` minutes (timer 30).
    void StartAutoUpdate(std::string_view autoTime);
    // The end: the timers stop and no new exchange starts.
    void Stop();

    // `byUser`: the user pressed "Update"; an account that is not set up is then said
    // (the timed updates stay silent about it).
    void UpdateHalvexnet(bool byUser);
    void UpdateDnip(bool byUser);
    bool HalvexnetBusy() const { return m_halvexnetBusy; }
    bool DnipBusy() const { return m_dnipBusy; }

    // A notifier click starts the updater (the version popup was the last announcement).
    bool IsUpdateAvailable() const override { return m_updateAvailable; }
    std::string UpdaterCommandLine() const;

    // Interval of timer 30 for a DDNS_AUTO_TIME text (minutes): 10 ms for "0", an empty
    // text, a negative number or no number; at most 2147483647 ms.
    static unsigned DdnsIntervalMs(std::string_view autoTime);

private:
    // What the clients show.
    void SetHalvexnetStatus(const std::string& text) override;
    void PopupHalvexnet(const std::string& text, unsigned showMs, unsigned stayMs,
                        unsigned hideMs) override;
    void SetDnipStatus(const std::string& text) override;
    void PopupDnip(const std::string& text, unsigned showMs, unsigned stayMs,
                   unsigned hideMs) override;
    void PopupUpdate(const std::string& text, unsigned showMs, unsigned stayMs,
                     unsigned hideMs) override;
    void SetUpdateAvailable(bool available) override;
    void Quit() override;

    void CheckVersion();
    void SayAccountNotSetUp(MonitorAccount account, std::string_view service);

    Parts m_parts;
    std::shared_ptr<CHttpClient> m_http;
    std::unique_ptr<CHalvexnetClient> m_halvexnet;
    std::unique_ptr<CDnipClient> m_dnip;
    std::unique_ptr<CVersionCheck> m_versionCheck;
    bool m_stopped = false;
    bool m_halvexnetBusy = false;
    bool m_dnipBusy = false;
    bool m_versionBusy = false;
    bool m_updateAvailable = false;
    bool m_holdUpdateFlag = false; // DNIP clears the flag in request order, not at once
};

} // namespace hvx

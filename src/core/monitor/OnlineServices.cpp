/*
 * Runs the monitor's DDNS updates and its version check. Start builds the two account clients and
 * the version checker on one shared HTTP client. UpdateHalvexnet, UpdateDnip and CheckVersion each
 * post an exchange to the request runner; its Apply clears a busy flag and hands the result to the
 * client. The clients report back through this class's view overrides, which forward to the
 * monitor view's status lines and notifiers. Start must run before any update, check or
 * ShowServiceNames, since those use the clients.
 */
#include "core/monitor/OnlineServices.h"

#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"
#include "core/net/ServiceAddresses.h"

#include <algorithm>

namespace hvx {

namespace {

// The shortest interval DdnsIntervalMs returns, used for a missing, zero or negative time.
constexpr unsigned kMinimumTimerMs = 10;
// The upper bound of the interval, the largest signed 32-bit value.
constexpr unsigned kMaximumTimerMs = 0x7FFFFFFF;

} // namespace

// The HTTP client is held by shared pointer so that posted work can capture its own reference
// instead of reaching it through this object.
OnlineServices::OnlineServices(Parts parts)
    : m_parts(std::move(parts)), m_http(std::make_shared<CHttpClient>(m_parts.http)) {}

// Kills both timers so that no callback fires into a destroyed object.
OnlineServices::~OnlineServices() {
    m_parts.timers.KillTimer(kTimerDdns);
    m_parts.timers.KillTimer(kTimerVersionCheck);
}

void OnlineServices::Start(const std::string& localVersion) {
    const std::string& dir = m_parts.install.Dir();
    const ServiceAddresses addresses = ServiceAddresses::Load(dir);
    // The lambdas capture a pointer to the network and a copy of the directory, not this object.
    HostNetwork* network = &m_parts.network;
    m_halvexnet = std::make_unique<CHalvexnetClient>(
        *m_http, addresses, dir, static_cast<HalvexnetView&>(*this),
        [network] { return network->GetLocalIpAddress(); },
        [dir] { return MonitorInstall::ReadApachePort(dir); });
    m_dnip = std::make_unique<CDnipClient>(*m_http, addresses, dir, static_cast<DnipView&>(*this));
    m_versionCheck =
        std::make_unique<CVersionCheck>(*m_http, addresses, dir, localVersion, m_parts.timers,
                                        static_cast<VersionCheckView&>(*this), m_parts.processes);
}

void OnlineServices::ScheduleVersionCheck() {
    // The timer kills itself inside its callback, so the check runs only once.
    m_parts.timers.SetTimer(kTimerVersionCheck, kVersionCheckDelayMs, [this] {
        m_parts.timers.KillTimer(kTimerVersionCheck);
        CheckVersion();
    });
}

void OnlineServices::ShowServiceNames() {
    m_halvexnet->ShowServiceName();
    m_dnip->ShowServiceName();
}

void OnlineServices::StartAutoUpdate(std::string_view autoTime) {
    // The first update runs now; the timer repeats it every interval.
    UpdateHalvexnet(false);
    UpdateDnip(false);
    m_parts.timers.SetTimer(kTimerDdns, DdnsIntervalMs(autoTime), [this] {
        UpdateHalvexnet(false);
        UpdateDnip(false);
    });
}

void OnlineServices::Stop() {
    // m_stopped makes later update and check calls return at once. Exchanges already posted still
    // apply their results.
    m_stopped = true;
    m_parts.timers.KillTimer(kTimerDdns);
    m_parts.timers.KillTimer(kTimerVersionCheck);
}

std::string OnlineServices::UpdaterCommandLine() const {
    return m_versionCheck->UpdaterCommandLine();
}

void OnlineServices::SetHalvexnetStatus(const std::string& text) {
    m_parts.view.ShowAccountStatus(MonitorAccount::Halvexnet, text);
}

void OnlineServices::PopupHalvexnet(const std::string& text, unsigned showMs, unsigned stayMs,
                                    unsigned hideMs) {
    m_parts.view.PopupNotifier(MonitorNotifier::Halvexnet, text, showMs, stayMs, hideMs);
}

void OnlineServices::SetDnipStatus(const std::string& text) {
    m_parts.view.ShowAccountStatus(MonitorAccount::Dnip, text);
}

void OnlineServices::PopupDnip(const std::string& text, unsigned showMs, unsigned stayMs,
                               unsigned hideMs) {
    m_parts.view.PopupNotifier(MonitorNotifier::Dnip, text, showMs, stayMs, hideMs);
}

void OnlineServices::PopupUpdate(const std::string& text, unsigned showMs, unsigned stayMs,
                                 unsigned hideMs) {
    m_parts.view.PopupNotifier(MonitorNotifier::Update, text, showMs, stayMs, hideMs);
}

void OnlineServices::SetUpdateAvailable(bool available) {
    // Ignores what the client sets during UpdateDnip's ReadAccount, so that call cannot change the
    // flag out of request order.
    if (!m_holdUpdateFlag)
        m_updateAvailable = available;
}

void OnlineServices::Quit() {
    // Without a quit callback in Parts, this does nothing.
    if (m_parts.quit)
        m_parts.quit();
}

void OnlineServices::UpdateHalvexnet(bool byUser) {
    // A press while an exchange is in flight is dropped, not queued.
    if (m_halvexnetBusy || m_stopped)
        return;
    // An account that is not set up sends nothing and leaves the busy flag clear; only a user's
    // press is told why.
    if (!m_halvexnet->ReadAccount()) {
        if (byUser)
            SayAccountNotSetUp(MonitorAccount::Halvexnet, "HALVEXNET");
        return;
    }
    m_halvexnetBusy = true;
    auto exchange = m_halvexnet->MakeExchange();
    // The work touches only the shared client and the prepared exchange. `this` is used only
    // inside the Apply, which runs on the user-interface thread.
    m_parts.requests.Post([this, client = m_http, exchange = std::move(exchange)]() {
        CHalvexnetClient::Exchange result = exchange(*client);
        return RequestRunner::Apply([this, result = std::move(result)] {
            m_halvexnetBusy = false;
            m_halvexnet->ApplyExchange(result);
        });
    });
}

void OnlineServices::SayAccountNotSetUp(MonitorAccount account, std::string_view service) {
    const std::string text = m_parts.install.Text(MonitorText::AccountNotSetUp, service);
    // The status line gets only the first line of the text, and the box gets all of it. With no
    // newline, find returns npos and substr keeps the whole text.
    m_parts.view.ShowAccountStatus(account, text.substr(0, text.find('\n')));
    m_parts.view.ShowMessage(LoadLangString(kStringCaption), text, MessageIcon::Information);
}

void OnlineServices::UpdateDnip(bool byUser) {
    if (m_dnipBusy || m_stopped)
        return;
    // The update-available flag is cleared when this update's turn comes, so that a
    // version result that was asked for earlier cannot announce itself afterwards.
    m_holdUpdateFlag = true;
    const bool complete = m_dnip->ReadAccount();
    m_holdUpdateFlag = false;
    if (!complete && byUser)
        SayAccountNotSetUp(MonitorAccount::Dnip, "DNIP");
    // Unlike Halvexnet, an incomplete account still posts work. That work sends nothing, but its
    // Apply runs in turn and clears the update flag in request order.
    m_dnipBusy = true;
    std::function<std::string(CHttpClient&)> exchange;
    if (complete)
        exchange = m_dnip->MakeExchange();
    m_parts.requests.Post([this, client = m_http, exchange = std::move(exchange)]() {
        const bool sent = static_cast<bool>(exchange);
        std::string reply = sent ? exchange(*client) : std::string();
        return RequestRunner::Apply([this, sent, reply = std::move(reply)] {
            m_dnipBusy = false;
            // Cleared even when nothing was sent, so a notifier click after this update no longer
            // starts the updater.
            m_updateAvailable = false;
            if (sent)
                m_dnip->ApplyReply(reply);
        });
    });
}

void OnlineServices::CheckVersion() {
    if (m_versionBusy || m_stopped)
        return;
    m_versionBusy = true;
    auto fetch = m_versionCheck->MakeFetch();
    m_parts.requests.Post([this, client = m_http, fetch = std::move(fetch)]() {
        std::string remote = fetch(*client);
        return RequestRunner::Apply([this, remote = std::move(remote)] {
            m_versionBusy = false;
            m_versionCheck->ApplyRemote(remote);
        });
    });
}

// Examples: " 5" gives 5 minutes, or 300000 ms. "12x" reads as 12. "-3", "", "abc" and "0" each
// give 10 ms.
unsigned OnlineServices::DdnsIntervalMs(std::string_view autoTime) {
    // atoi's reading: blanks, an optional sign, then digits; anything else ends it.
    std::size_t i = 0;
    while (i < autoTime.size() && (autoTime[i] == ' ' || autoTime[i] == '\t' ||
                                   autoTime[i] == '\n' || autoTime[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < autoTime.size() && (autoTime[i] == '+' || autoTime[i] == '-'))
        negative = autoTime[i++] == '-';
    unsigned long long minutes = 0;
    bool any = false;
    for (; i < autoTime.size() && autoTime[i] >= '0' && autoTime[i] <= '9'; ++i) {
        any = true;
        // Minutes are capped at 1000000 while reading, so a long run of digits cannot overflow.
        // 1000000 minutes is 60000000000 ms, which the final clamp cuts to 2147483647.
        minutes = std::min<unsigned long long>(minutes * 10 + (autoTime[i] - '0'), 1000000ULL);
    }
    if (!any || negative || minutes == 0)
        return kMinimumTimerMs;
    const unsigned long long ms = minutes * 60000ULL;
    // From 35792 minutes on, the product (2147520000 ms) exceeds the bound and is clamped.
    return static_cast<unsigned>(std::min<unsigned long long>(ms, kMaximumTimerMs));
}

} // namespace hvx

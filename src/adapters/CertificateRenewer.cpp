/*
 * Runs the renewer's background thread, which sleeps until SecondsUntilNextRenewal says a served
 * certificate enters its renewal window, then has PrepareHttps renew it and the given callback
 * restart Apache gracefully. The destructor sets the stop flag and wakes the thread, so any sleep
 * ends at once.
 */
#include "CertificateRenewer.h"

#include "AdapterSupport.h"
#include "ApacheHttps.h"

#include <algorithm>
#include <chrono>

namespace hvx::adapter {

namespace {

// Longest wait between checks, also used while HTTPS is off.
constexpr std::int64_t kLongestSleep = 12 * 3600;
// After a renewal that left a certificate due (the authority is unusable), the next try.
constexpr std::int64_t kRetryAfterFailure = 3600;

} // namespace

CertificateRenewer::CertificateRenewer(std::string apacheDir, std::string httpdConf,
                                       std::function<bool()> gracefulRestart)
    : m_apacheDir(std::move(apacheDir)), m_httpdConf(std::move(httpdConf)),
      m_gracefulRestart(std::move(gracefulRestart)), m_thread([this] { Run(); }) {}

CertificateRenewer::~CertificateRenewer() {
    {
        // Set under the mutex so the wait's predicate cannot miss it between checking and
        // sleeping.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CertificateRenewer::Run() {
    std::int64_t notBefore = 0; // seconds to wait at least (after a failure)
    for (;;) {
        const std::optional<std::int64_t> left = SecondsUntilNextRenewal(m_apacheDir, m_httpdConf);
        // One second past the window's start: 30 seconds left sleeps 31; already due (-5) sleeps
        // 1.
        std::int64_t sleep =
            left ? std::clamp<std::int64_t>(*left + 1, 1, kLongestSleep) : kLongestSleep;
        sleep = std::max(sleep, notBefore);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::seconds(sleep), [this] { return m_stop; }))
                return;
        }
        notBefore = 0;
        const std::optional<std::int64_t> due = SecondsUntilNextRenewal(m_apacheDir, m_httpdConf);
        // Rechecked after waking, since a capped sleep may end before anything is due.
        if (!due || *due >= 0)
            continue;
        PrepareHttps(m_apacheDir, m_httpdConf, true);
        if (!m_gracefulRestart())
            Note("Apache", "the renewed certificates wait for the next restart");
        const std::optional<std::int64_t> after = SecondsUntilNextRenewal(m_apacheDir, m_httpdConf);
        if (after && *after < 0)
            notBefore = kRetryAfterFailure;
    }
}

} // namespace hvx::adapter

#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace hvx::adapter {

// Keeps the HTTPS certificates of an Apache that runs for months fresh: a thread that wakes
// when the first certificate enters its renewal window (at the latest every 12 hours),
// renews it and has Apache take it up with a graceful restart, so that no page stops
// answering. It ends with the object.
class CertificateRenewer {
public:
    // `gracefulRestart` tests the configuration and restarts Apache gracefully; false (with
    // its own note) when it did not.
    CertificateRenewer(std::string apacheDir, std::string httpdConf,
                       std::function<bool()> gracefulRestart);
    ~CertificateRenewer();
    CertificateRenewer(const CertificateRenewer&) = delete;
    CertificateRenewer& operator=(const CertificateRenewer&) = delete;

private:
    void Run();

    std::string m_apacheDir;
    std::string m_httpdConf;
    std::function<bool()> m_gracefulRestart;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace hvx::adapter

#pragma once

#include "core/common/TimerHost.h"
#include "core/net/HttpTransport.h"
#include "core/net/ServiceAddresses.h"
#include "core/system/Processes.h"
#include "core/updater/FileDownloader.h"
#include "core/updater/UpdaterView.h"
#include "core/updater/WorkerLauncher.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace hvx {

// The updater's whole behaviour: wait 5 s, compare the release on the update server with
// VERSION of Halvex5.ini, then either start the monitor again or download and start every
// newer file of the update list, and end 2 s later. Cancel ends it at any time.
class CUpdaterController {
public:
    enum class State { Waiting, Checking, Restarting, Updating, Finishing, Stuck, Ended };

    static constexpr int kCheckTimer = 1;
    static constexpr unsigned kCheckDelayMs = 5000;
    static constexpr int kEndTimer = 2;
    static constexpr unsigned kEndDelayMs = 2000;
    static constexpr const char* kDefaultVersion = "000000000";
    static constexpr const char* kVersionAgent = "Halvex 5 Update Check";
    static constexpr const char* kListAgent = "Halvex 5 Updater";
    static constexpr std::size_t kVersionReadBytes = 1024;
    // Far above any real update list (a line per file); a longer one is refused whole.
    static constexpr std::size_t kMaxListBytes = 1024 * 1024;
    static constexpr const char* kListTooLargeText =
        "Update list refused: it is larger than 1 MB (1048576 bytes).";

    // `http` serves the release file (user-interface thread) and then the list (worker thread),
    // never both at once. The worker launcher is owned: destroying the controller cancels a
    // running pass and waits for the worker.
    CUpdaterController(std::string installDir, ServiceAddresses addresses, HttpTransport& http,
                       FileDownloader& downloader, Processes& processes, TimerHost& timers,
                       UpdaterView& view, std::unique_ptr<WorkerLauncher> worker);
    ~CUpdaterController();
    CUpdaterController(const CUpdaterController&) = delete;
    CUpdaterController& operator=(const CUpdaterController&) = delete;

    // Dialog initialisation: reads the local release and starts timer 1 (5 s).
    void Start();
    // The Cancel button: ends the program at once, in any state; a running download stops and
    // leaves nothing in place of the file it was replacing.
    void Cancel();

    void CheckForUpdate();
    std::string FetchRemoteVersion();
    // The whole update pass; runs on the worker thread.
    void DownloadWorker();
    // One progress report of the running download.
    void OnProgress(std::uint64_t done, std::uint64_t total);

    State GetState() const { return m_state.load(); }
    const std::string& LocalVersion() const { return m_strLocalVersion; }
    // "\"<install>Halvex5.exe\"", at most 259 characters.
    std::string MonitorCommandLine() const;
    // The command line that starts a downloaded file with the install directory as its
    // argument, each part quoted by the C runtime's rules so that blanks survive.
    static std::string DownloadedFileCommandLine(const std::string& target,
                                                 const std::string& installDir);

private:
    void OnCheckTimer();
    void OnEndTimer();
    void StartEndTimerFromWorker();
    void ProcessLine(const std::string& line, int local);

    std::string m_strInstallDir;
    ServiceAddresses m_addresses;
    HttpTransport& m_http;
    FileDownloader& m_downloader;
    Processes& m_processes;
    TimerHost& m_timers;
    UpdaterView& m_view;
    std::string m_strLocalVersion;
    std::atomic<State> m_state{State::Waiting};
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<WorkerLauncher> m_worker; // last: joined first
};

} // namespace hvx

#pragma once

#include "core/common/TimerHost.h"
#include "core/net/HttpTransport.h"
#include "core/net/ServiceAddresses.h"
#include "core/system/Processes.h"
#include "core/updater/DesktopOpener.h"
#include "core/updater/FileDownloader.h"
#include "core/updater/FileHasher.h"
#include "core/updater/SignatureVerifier.h"
#include "core/updater/UpdaterLock.h"
#include "core/updater/UpdaterView.h"
#include "core/updater/WorkerLauncher.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hvx {

// The updater's whole behaviour: wait 5 s, compare the release on the update server with
// VERSION of Halvex5.ini, then either start the monitor again or download and start every
// newer file of the update list, and end 2 s later. Cancel ends it at any time.
//
// The list is taken only with the publisher's detached signature (files.ini.sig beside it),
// and each file only when its size and SHA-256 match the digest line the signed list gives
// for it. Every newer file is downloaded and checked before any is put in place: an unsigned
// list, a bad signature or a file that differs from the list updates nothing.
//
// A downloaded program (an ELF file or a "#!" script) is made executable and started with the
// install directory as its argument; any other file is opened by the desktop when there is a
// display, and left alone otherwise. A pass that started no program starts the monitor again,
// so that the servers come back as at any start. One updater works on an install directory
// at a time; it removes the partial files a killed one left behind.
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
    // The detached signature: the URL of the list followed by this.
    static constexpr const char* kSignatureSuffix = ".sig";
    static constexpr std::size_t kMaxSignatureBytes = 4096;
    // No file of a release comes near this; a list that announces more is refused.
    static constexpr std::uint64_t kMaxFileBytes = 1024ull * 1024 * 1024;
    static constexpr const char* kAnotherUpdaterText =
        "Another updater is already working on this folder; this one ends.";

    // `http` serves the release file (user-interface thread) and then the list (worker thread),
    // never both at once. `verifier` holds the one key whose lists are taken. The worker
    // launcher is owned: destroying the controller cancels a running pass and waits for the
    // worker.
    CUpdaterController(std::string installDir, ServiceAddresses addresses, HttpTransport& http,
                       FileDownloader& downloader, const SignatureVerifier& verifier,
                       const FileHasher& hasher, Processes& processes, DesktopOpener& opener,
                       UpdaterLock& lock, TimerHost& timers, UpdaterView& view,
                       std::unique_ptr<WorkerLauncher> worker);
    ~CUpdaterController();
    CUpdaterController(const CUpdaterController&) = delete;
    CUpdaterController& operator=(const CUpdaterController&) = delete;

    // Dialog initialisation: reads the local release, takes the updater's lock (or says that
    // another updater works here and ends), removes stale partial files and starts timer 1
    // (5 s).
    void Start();
    // The Cancel button: ends the program at once, in any state; a running download stops and
    // leaves nothing in place of the file it was replacing. Unless a downloaded program or the
    // monitor was already started, the monitor is started again.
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
    // A newer file downloaded and checked, waiting to be put in place.
    struct Verified {
        std::string name;
        std::string target;
        std::string temporary;
    };

    void OnCheckTimer();
    void OnEndTimer();
    void StartEndTimerFromWorker();
    // Starts the monitor, unless it or a downloaded program has been started already.
    void RestartMonitorOnce();
    // Empty when the list carries the trusted signature, else the refusal to show.
    std::string CheckListSignature(const std::string& list);
    // Returns whether a downloaded program was started.
    bool RunPass(const std::string& list);
    // Downloads and checks one newer file; false when the whole pass must stop.
    bool FetchFile(const std::string& name, const std::string& target, std::uint64_t size,
                   const std::string& sha256, std::vector<Verified>& verified);
    bool Install(const std::vector<Verified>& verified);

    std::string m_strInstallDir;
    ServiceAddresses m_addresses;
    HttpTransport& m_http;
    FileDownloader& m_downloader;
    const SignatureVerifier& m_verifier;
    const FileHasher& m_hasher;
    Processes& m_processes;
    DesktopOpener& m_opener;
    UpdaterLock& m_lock;
    TimerHost& m_timers;
    UpdaterView& m_view;
    std::string m_strLocalVersion;
    std::atomic<State> m_state{State::Waiting};
    std::atomic<bool> m_cancel{false};
    bool m_bLocked = false;                   // this updater holds the lock (user-interface thread)
    std::atomic<bool> m_bHandedOver{false};   // the monitor or a downloaded program was started
    std::unique_ptr<WorkerLauncher> m_worker; // last: joined first
};

} // namespace hvx

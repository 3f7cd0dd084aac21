#pragma once

#include "core/common/FdWatchHost.h"
#include "core/common/TimerHost.h"
#include "core/servers/ServerEventSources.h"
#include "core/servers/ServerState.h"
#include "core/sites/SiteList.h"
#include "core/system/Processes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace hvx {

// What the sites watcher works with; everything must outlive it.
struct SitesWatcherParts {
    std::string installDir; // ends with "/"
    Processes& processes;   // runs Apache's syntax test and its graceful restart
    TimerHost& timers;      // a timer host of its own (its ids are this class's)
    // htdocs/ and the end of the programs it runs are watched through these on the event
    // loop; without them, timers poll.
    ServerEventSources* events = nullptr;
    FdWatchHost* fdWatch = nullptr;
    // Apache's state now: a written change is reloaded while it runs.
    std::function<ServerState()> apacheState;
    // A line for the log only, and a line the user must see (the log and the window).
    std::function<void(const std::string&)> log;
    std::function<void(const std::string&)> warn;
};

// Keeps Server/Apache/conf/sites.conf in step with the folders of htdocs/: a folder that
// appears, goes or is renamed (or gets or loses its public/ or web/ subfolder) is seen
// through the event loop; after a short quiet time the folders are scanned, the file is
// written, Apache's syntax test checks it and a running Apache is restarted gracefully (its
// requests under way are finished). A failing test puts the previous file back and says
// why. A folder that cannot be a site is named once, until it goes away.
class SitesWatcher {
public:
    // How a pass ended.
    enum class Outcome {
        Unchanged,    // the folders give the file there is
        Written,      // written and tested; Apache does not run
        Reloaded,     // written, tested, and Apache restarted gracefully
        WriteFailed,  // the file could not be written (the old one stays)
        TestFailed,   // the syntax test failed: the previous file is back
        ReloadFailed, // written and tested, but Apache's graceful restart failed
    };

    // The quiet time after a folder event: a burst (a clone, an unpacked archive) makes one
    // pass.
    static constexpr unsigned kQuietMs = 20;
    // How long the syntax test or the restart may take before it is ended.
    static constexpr std::uint64_t kProgramLimitMs = 30000;

    explicit SitesWatcher(SitesWatcherParts parts);
    ~SitesWatcher();
    SitesWatcher(const SitesWatcher&) = delete;
    SitesWatcher& operator=(const SitesWatcher&) = delete;

    // Makes httpd.conf include sites.conf (install directories made before sites), starts
    // watching htdocs/ and runs the first pass after the quiet time.
    void Start();
    // Stops watching; a test or restart under way is left to finish on its own.
    void Stop();
    // Scans again after the quiet time (what a folder event does).
    void Refresh();

    // The sites of the last scan.
    const SiteList& Sites() const { return m_sites; }
    // A pass, its test or its restart is under way, or one is due.
    bool Busy() const;
    // htdocs/ is watched by the event loop (not only when asked).
    bool Watching() const { return m_folderWatch != 0; }

    // Called at the end of every pass, with the reason of a failure.
    using Observer = std::function<void(Outcome outcome, const std::string& detail)>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    enum class Step { Idle, Testing, WaitingForApache, Reloading };
    // The Apache program's exit when "-k restart" found the configuration broken.
    static constexpr int kExitRestartRefused = 3;
    static constexpr int kTimerQuiet = 1;
    static constexpr int kTimerChild = 2;
    static constexpr int kTimerApacheStart = 3;
    static constexpr int kTimerRewatch = 4;
    // While htdocs/ cannot be watched (missing, or removed and made again), how often to try.
    static constexpr unsigned kRewatchMs = 2000;
    static constexpr unsigned kChildPollMs = 10;
    static constexpr unsigned kApacheStartPollMs = 100;

    std::string HtdocsDir() const;
    void WatchHtdocs();
    void RewatchLater();
    void OnFolderEvents();
    void RunPass();
    ServerState CurrentApacheState() const;
    void RestorePrevious();
    void ReportSkipped(const SiteList& list);
    bool RunProgram(const std::string& arguments);
    void OnProgramEnded();
    void ForgetProgram();
    void AfterTest(int exitCode, const std::string& output);
    void ReloadOrWait();
    void Finish(Outcome outcome, const std::string& detail);

    SitesWatcherParts m_parts;
    std::unique_ptr<ServerEventSources::FolderWatchSource> m_folderSource;
    int m_folderWatch = 0;
    std::unique_ptr<ServerEventSource> m_childSource;
    int m_childWatch = 0;
    int m_childPid = 0;
    std::uint64_t m_childWaitedMs = 0;
    Step m_step = Step::Idle;
    bool m_dirty = false;
    bool m_started = false;
    std::optional<std::string> m_previous; // sites.conf before the pass wrote it
    unsigned m_apacheWaits = 0;
    SiteList m_sites;
    std::map<std::string, std::string> m_reported; // skipped entry -> reason said
    Observer m_observer;
};

} // namespace hvx

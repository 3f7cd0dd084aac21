#include "core/sites/SitesWatcher.h"

#include "core/common/TextFile.h"
#include "core/config/InstallLayout.h"
#include "core/sites/SitesConf.h"

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace hvx {

namespace {

// A program's output on one line, for a log line: blank lines dropped, the rest joined.
std::string OneLine(const std::string& output) {
    std::string text;
    for (const std::string& line : SplitTextLines(output)) {
        const std::string_view trimmed = SkipIndent(line);
        if (trimmed.empty())
            continue;
        if (!text.empty())
            text += " / ";
        text += trimmed;
    }
    constexpr std::size_t kMax = 600;
    if (text.size() > kMax)
        text = text.substr(0, kMax) + "...";
    return text.empty() ? "no reason given" : text;
}

// Whether an entry's event can change the sites: anything directly in htdocs/ (a folder
// made, linked in, renamed or removed), and only public/ or web/ below a site's folder.
bool Matters(const std::string& name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string::npos)
        return true;
    const std::string_view entry = std::string_view(name).substr(slash + 1);
    return entry == "public" || entry == "web";
}

} // namespace

SitesWatcher::SitesWatcher(SitesWatcherParts parts) : m_parts(std::move(parts)) {}

SitesWatcher::~SitesWatcher() {
    Stop();
    ForgetProgram();
    m_parts.timers.KillTimer(kTimerApacheStart);
}

std::string SitesWatcher::HtdocsDir() const {
    return FormatPath(fmt::kHtdocsDir, m_parts.installDir);
}

void SitesWatcher::Start() {
    std::string error;
    switch (EnsureSitesInclude(m_parts.installDir, error)) {
    case SitesIncludeResult::Added:
        if (m_parts.log)
            m_parts.log("sites: httpd.conf now includes " + SitesConfPath(m_parts.installDir));
        break;
    case SitesIncludeResult::Failed:
        if (m_parts.warn)
            m_parts.warn("sites: httpd.conf cannot include the sites (" + error +
                         "); the folders of htdocs/ are not served by name");
        break;
    case SitesIncludeResult::Present:
        break;
    }
    m_started = true;
    WatchHtdocs();
    if (!Watching())
        RewatchLater();
    // From the event loop, after the monitor's first look at the servers: an Apache left
    // running by an earlier monitor is then known to run, and gets the sites of now.
    Refresh();
}

void SitesWatcher::Stop() {
    m_started = false;
    m_parts.timers.KillTimer(kTimerQuiet);
    m_parts.timers.KillTimer(kTimerRewatch);
    if (m_folderWatch != 0 && m_parts.fdWatch)
        m_parts.fdWatch->Unwatch(m_folderWatch);
    m_folderWatch = 0;
    m_folderSource.reset();
}

void SitesWatcher::WatchHtdocs() {
    if (!m_parts.events || !m_parts.fdWatch || m_folderWatch != 0)
        return;
    auto source = m_parts.events->WatchFolder(HtdocsDir());
    if (!source)
        return;
    const int id = m_parts.fdWatch->Watch(source->Fd(), [this] { OnFolderEvents(); });
    if (id == 0)
        return;
    m_folderSource = std::move(source);
    m_folderWatch = id;
}

void SitesWatcher::RewatchLater() {
    if (!m_parts.events || !m_parts.fdWatch || !m_started)
        return;
    m_parts.timers.SetTimer(kTimerRewatch, kRewatchMs, [this] {
        WatchHtdocs();
        if (!Watching())
            return;
        m_parts.timers.KillTimer(kTimerRewatch);
        Refresh(); // what changed while nobody watched
    });
}

void SitesWatcher::OnFolderEvents() {
    if (!m_folderSource)
        return;
    bool matters = false;
    bool folderGone = false;
    for (const ServerEvent& event : m_folderSource->Take()) {
        if (event.text.empty() && event.kind == ServerEvent::Kind::FileRemoved)
            folderGone = true;
        if (event.text.empty() || Matters(event.text))
            matters = true;
    }
    if (folderGone) {
        // htdocs/ itself was removed or renamed: its watch is dead. Without htdocs/ there
        // are no sites; one made again is watched once it is there.
        if (m_parts.fdWatch)
            m_parts.fdWatch->Unwatch(m_folderWatch);
        m_folderWatch = 0;
        m_folderSource.reset();
        RewatchLater();
    }
    if (matters)
        Refresh();
}

void SitesWatcher::Refresh() {
    m_dirty = true;
    if (m_step != Step::Idle)
        return; // the pass under way looks again when it ends
    m_parts.timers.SetTimer(kTimerQuiet, kQuietMs, [this] {
        m_parts.timers.KillTimer(kTimerQuiet);
        if (m_step == Step::Idle)
            RunPass();
    });
}

bool SitesWatcher::Busy() const {
    return m_step != Step::Idle || m_parts.timers.IsTimerActive(kTimerQuiet);
}

void SitesWatcher::ReportSkipped(const SiteList& list) {
    std::set<std::string> now;
    for (const SkippedFolder& skipped : list.skipped) {
        now.insert(skipped.entry);
        const auto said = m_reported.find(skipped.entry);
        if (said != m_reported.end() && said->second == skipped.reason)
            continue;
        m_reported[skipped.entry] = skipped.reason;
        if (m_parts.warn)
            m_parts.warn("sites: the folder '" + skipped.entry +
                         "' of htdocs/ is not served: " + skipped.reason);
    }
    // A folder that went (or became a site) is named again should it come back.
    for (auto it = m_reported.begin(); it != m_reported.end();)
        it = now.count(it->first) ? std::next(it) : m_reported.erase(it);
}

void SitesWatcher::RunPass() {
    m_dirty = false;
    if (!Watching() && m_started) {
        // htdocs/ may be back: watched from this pass on.
        WatchHtdocs();
        if (Watching())
            m_parts.timers.KillTimer(kTimerRewatch);
    }
    SiteList list = ScanSites(HtdocsDir());
    ReportSkipped(list);
    if (m_folderSource) {
        std::vector<std::string> entries;
        for (const Site& site : list.sites)
            entries.push_back(std::filesystem::path(site.folder).filename().string());
        m_folderSource->WatchSubfolders(entries);
    }
    m_sites = std::move(list);

    const std::string path = SitesConfPath(m_parts.installDir);
    const std::string text = SitesConfText(m_sites);
    m_previous = ReadFileBytes(path);
    if (m_previous && *m_previous == text) {
        Finish(Outcome::Unchanged, {});
        return;
    }
    std::string error;
    if (!ReplaceFileContents(path, text, error)) {
        Finish(Outcome::WriteFailed, error);
        return;
    }
    // A running Apache is restarted gracefully by its own program, which runs the syntax
    // test first and refuses (exit 3) when it fails: one run for both. Otherwise the test
    // alone.
    if (CurrentApacheState() == ServerState::Running) {
        m_step = Step::Reloading;
        if (!RunProgram("-k restart")) {
            m_step = Step::Idle;
            RestorePrevious();
            Finish(Outcome::TestFailed, "the Apache program cannot be run");
        }
        return;
    }
    m_step = Step::Testing;
    if (!RunProgram("-t")) {
        m_step = Step::Idle;
        // Nothing can vouch for the new file: the old one is put back.
        AfterTest(-1, "Apache's syntax test cannot be run");
    }
}

ServerState SitesWatcher::CurrentApacheState() const {
    return m_parts.apacheState ? m_parts.apacheState() : ServerState::Stopped;
}

void SitesWatcher::RestorePrevious() {
    const std::string path = SitesConfPath(m_parts.installDir);
    std::string error;
    if (m_previous) {
        ReplaceFileContents(path, *m_previous, error);
    } else {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

bool SitesWatcher::RunProgram(const std::string& arguments) {
    const std::string apacheDir = FormatPath(fmt::kApacheDir, m_parts.installDir);
    LaunchOptions options;
    options.hidden = true;
    options.keepOutput = true;
    options.workingDir = apacheDir;
    ProcessInfo info;
    if (m_parts.processes.CreateProcess("\"" + apacheDir + "Apache.exe\" " + arguments, options,
                                        &info) != 0)
        return false;
    m_childPid = info.processId;
    m_childWaitedMs = 0;
    if (m_parts.events && m_parts.fdWatch) {
        m_childSource = m_parts.events->WatchProcess(m_childPid);
        if (m_childSource)
            m_childWatch =
                m_parts.fdWatch->Watch(m_childSource->Fd(), [this] { OnProgramEnded(); });
        if (m_childWatch == 0)
            m_childSource.reset();
    }
    // Without a descriptor for its end, a short poll; with one, a slow look at the limit.
    const unsigned interval = m_childWatch != 0 ? 1000 : kChildPollMs;
    m_parts.timers.SetTimer(kTimerChild, interval, [this, interval] {
        m_childWaitedMs += interval;
        OnProgramEnded();
    });
    return true;
}

void SitesWatcher::ForgetProgram() {
    m_parts.timers.KillTimer(kTimerChild);
    if (m_childWatch != 0 && m_parts.fdWatch)
        m_parts.fdWatch->Unwatch(m_childWatch);
    m_childWatch = 0;
    m_childSource.reset();
    m_childPid = 0;
}

void SitesWatcher::OnProgramEnded() {
    if (m_childPid == 0)
        return;
    int exitCode = -1;
    std::string output;
    if (m_parts.processes.IsProcessAlive(m_childPid)) {
        if (m_childWaitedMs < kProgramLimitMs)
            return;
        m_parts.processes.EndProcess(m_childPid, true);
        output =
            "Apache did not answer within " + std::to_string(kProgramLimitMs / 1000) + " seconds";
    } else if (auto exit = m_parts.processes.TakeChildExit(m_childPid)) {
        exitCode = exit->exitCode;
        output = exit->output;
    }
    ForgetProgram();
    if (m_step == Step::Testing) {
        AfterTest(exitCode, output);
    } else if (m_step == Step::Reloading) {
        if (exitCode == 0) {
            Finish(Outcome::Reloaded, {});
        } else if (exitCode == kExitRestartRefused) {
            RestorePrevious();
            Finish(Outcome::TestFailed, OneLine(output));
        } else {
            Finish(Outcome::ReloadFailed, OneLine(output));
        }
    }
}

void SitesWatcher::AfterTest(int exitCode, const std::string& output) {
    if (exitCode == 0) {
        ReloadOrWait();
        return;
    }
    // The previous file goes back, so that the running server and its next start keep what
    // worked.
    RestorePrevious();
    Finish(Outcome::TestFailed, OneLine(output));
}

void SitesWatcher::ReloadOrWait() {
    const ServerState state = CurrentApacheState();
    if (state == ServerState::Running) {
        m_step = Step::Reloading;
        if (!RunProgram("-k restart"))
            Finish(Outcome::ReloadFailed, "the Apache program cannot be run");
        return;
    }
    if (state == ServerState::Starting) {
        // It may have read the file before it was written: reload once it runs.
        m_step = Step::WaitingForApache;
        m_apacheWaits = 0;
        m_parts.timers.SetTimer(kTimerApacheStart, kApacheStartPollMs, [this] {
            const ServerState now = CurrentApacheState();
            if (now == ServerState::Starting && ++m_apacheWaits < 300)
                return;
            m_parts.timers.KillTimer(kTimerApacheStart);
            if (now == ServerState::Running) {
                ReloadOrWait();
            } else {
                Finish(Outcome::Written, {});
            }
        });
        return;
    }
    Finish(Outcome::Written, {});
}

void SitesWatcher::Finish(Outcome outcome, const std::string& detail) {
    m_step = Step::Idle;
    const std::string path = SitesConfPath(m_parts.installDir);
    const std::string count =
        std::to_string(m_sites.sites.size()) + (m_sites.sites.size() == 1 ? " site" : " sites");
    switch (outcome) {
    case Outcome::Unchanged:
        break;
    case Outcome::Written:
        if (m_parts.log)
            m_parts.log("sites: " + count + " written to " + path);
        break;
    case Outcome::Reloaded:
        if (m_parts.log)
            m_parts.log("sites: " + count + " written to " + path + "; Apache reloaded");
        break;
    case Outcome::WriteFailed:
        if (m_parts.warn)
            m_parts.warn("sites: " + path + " cannot be written (" + detail +
                         "); the sites stay as they were");
        break;
    case Outcome::TestFailed:
        if (m_parts.warn)
            m_parts.warn("sites: Apache's syntax test failed, so " + path +
                         " was left as it was: " + detail);
        break;
    case Outcome::ReloadFailed:
        if (m_parts.warn)
            m_parts.warn("sites: " + path +
                         " was written, but Apache could not be reloaded: " + detail);
        break;
    }
    if (m_observer)
        m_observer(outcome, detail);
    if (m_dirty && m_started)
        Refresh();
}

} // namespace hvx

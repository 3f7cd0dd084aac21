#include "core/updater/CUpdaterController.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/net/ReleaseFile.h"
#include "core/updater/ProgressTexts.h"
#include "core/updater/UpdateList.h"
#include "core/updater/UpdateTarget.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

namespace hvx {

namespace {

namespace fs = std::filesystem;

std::string FailureText(std::uint32_t code, const std::string& text) {
    char head[64];
    if (text.empty()) {
        std::snprintf(head, sizeof head, "Download Fail  Error = 0x%08lX\n\n Uknown Error",
                      static_cast<unsigned long>(code));
        return head;
    }
    std::snprintf(head, sizeof head, "Download Fail :: Error = 0x%08lX\n\n",
                  static_cast<unsigned long>(code));
    return head + text;
}

// A name beside the target that no listed file is likely to have.
std::string TemporaryPathFor(const std::string& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".hvxpart-%08llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFull));
    const fs::path path(target);
    return (path.parent_path() / ("." + path.filename().string() + suffix)).string();
}

// Read permission implies execute permission, for owner, group and others alike.
void MakeExecutable(const std::string& file, std::error_code& ec) {
    const fs::perms perms = fs::status(file, ec).permissions();
    if (ec)
        return;
    fs::perms add = fs::perms::owner_exec;
    if ((perms & fs::perms::group_read) != fs::perms::none)
        add |= fs::perms::group_exec;
    if ((perms & fs::perms::others_read) != fs::perms::none)
        add |= fs::perms::others_exec;
    fs::permissions(file, add, fs::perm_options::add, ec);
}

// One argument in double quotes, read back whole by the C runtime's splitting rules:
// backslashes before a quote are doubled and the quote is escaped.
std::string QuoteArgument(const std::string& arg) {
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"')
                out.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, '\\'); // before the closing quote
    out += '"';
    return out;
}

} // namespace

CUpdaterController::CUpdaterController(std::string installDir, ServiceAddresses addresses,
                                       HttpTransport& http, FileDownloader& downloader,
                                       Processes& processes, TimerHost& timers, UpdaterView& view,
                                       std::unique_ptr<WorkerLauncher> worker)
    : m_strInstallDir(std::move(installDir)), m_addresses(std::move(addresses)), m_http(http),
      m_downloader(downloader), m_processes(processes), m_timers(timers), m_view(view),
      m_worker(std::move(worker)) {}

CUpdaterController::~CUpdaterController() {
    m_cancel = true;
    m_worker.reset();
    m_timers.KillTimer(kCheckTimer);
    m_timers.KillTimer(kEndTimer);
}

void CUpdaterController::Start() {
    m_strLocalVersion =
        ReadProfileString("Halvex", "VERSION", kDefaultVersion, IniPath(m_strInstallDir));
    m_state = State::Waiting;
    m_timers.SetTimer(kCheckTimer, kCheckDelayMs, [this] { OnCheckTimer(); });
}

void CUpdaterController::Cancel() {
    m_cancel = true;
    m_state = State::Ended;
    m_timers.KillTimer(kCheckTimer);
    m_timers.KillTimer(kEndTimer);
    m_view.Quit();
}

void CUpdaterController::OnCheckTimer() {
    m_timers.KillTimer(kCheckTimer);
    CheckForUpdate();
}

void CUpdaterController::OnEndTimer() {
    m_timers.KillTimer(kEndTimer);
    m_state = State::Ended;
    m_view.Quit();
}

std::string CUpdaterController::MonitorCommandLine() const {
    return FormatPath(fmt::kMonitorCommand, m_strInstallDir);
}

std::string CUpdaterController::DownloadedFileCommandLine(const std::string& target,
                                                          const std::string& installDir) {
    return QuoteArgument(target) + " " + QuoteArgument(installDir);
}

std::string CUpdaterController::FetchRemoteVersion() {
    HttpRequest request;
    request.url = m_addresses.VersionFileUrl();
    request.userAgent = kVersionAgent;
    std::string text;
    const HttpOutcome outcome = m_http.Perform(request, [&text](std::string_view chunk) {
        text.append(chunk.substr(0, kVersionReadBytes - text.size()));
        return text.size() < kVersionReadBytes;
    });
    if (!outcome.opened)
        return {};
    text.resize(std::min(text.size(), text.find('\0'))); // a zero byte ends the text
    return UpdaterRemoteVersion(text);
}

void CUpdaterController::CheckForUpdate() {
    m_state = State::Checking;
    const std::string remote = FetchRemoteVersion();
    if (m_cancel)
        return;
    if (remote != m_strLocalVersion) {
        m_state = State::Updating;
        if (!m_worker || !m_worker->Start([this] { DownloadWorker(); })) {
            m_state = State::Stuck;
            m_view.ShowThreadError();
        }
        return;
    }
    m_state = State::Restarting;
    m_view.SetStatusText("Update completed.");
    // The ".exe" of the command line resolves to the Linux program beside it.
    m_processes.WinExec(MonitorCommandLine(), true);
    m_timers.SetTimer(kEndTimer, kEndDelayMs, [this] { OnEndTimer(); });
}

void CUpdaterController::OnProgress(std::uint64_t done, std::uint64_t total) {
    const ProgressTexts texts = ProgressTexts::Make(done, total);
    m_view.UpdateProgress(texts.progress, texts.percent, texts.size);
}

void CUpdaterController::DownloadWorker() {
    HttpRequest request;
    request.url = m_addresses.UpdateListUrl();
    request.userAgent = kListAgent;
    request.maxBodyBytes = kMaxListBytes;
    std::string list;
    bool tooLarge = false;
    const HttpOutcome outcome = m_http.Perform(request, [&list, &tooLarge](std::string_view chunk) {
        if (chunk.size() > kMaxListBytes - list.size()) {
            tooLarge = true;
            return false;
        }
        list.append(chunk);
        return true;
    });
    if (tooLarge || outcome.tooLarge) {
        list.clear();
        list.shrink_to_fit();
        m_view.SetFileNameText("Internet connection error.");
        m_view.SetStatusText(kListTooLargeText);
    } else if (!outcome.opened) {
        m_view.SetFileNameText("Internet connection error.");
    } else {
        const int local = AtoiPrefix(m_strLocalVersion);
        for (const std::string& line : SplitUpdateListLines(list)) {
            if (m_cancel)
                return; // the program is ending; no end timer
            ProcessLine(line, local);
        }
    }
    if (!m_cancel)
        StartEndTimerFromWorker();
}

void CUpdaterController::ProcessLine(const std::string& line, int local) {
    const UpdateListEntry entry = UpdateListEntry::Parse(line);
    if (entry.release <= local) {
        m_view.SetStatusText("Update version error.");
        return;
    }
    const UpdateTarget target = UpdateTarget::Check(m_strInstallDir, entry.name);
    if (!target.IsSafe()) {
        m_view.SetStatusText(target.RefusalText(entry.name));
        return;
    }
    const std::string url = m_addresses.UpdateFileUrl(entry.name);
    m_view.SetFileNameText("Filename : " + entry.name);

    // Into a temporary file beside the target; only a complete file replaces the old one.
    const std::string temporary = TemporaryPathFor(target.Path());
    DownloadResult result = m_downloader.Download(
        url, temporary,
        [this](std::uint64_t done, std::uint64_t total) { OnProgress(done, total); }, m_cancel);
    std::error_code ec;
    if (result.code == 0 && !result.cancelled) {
        fs::rename(temporary, target.Path(), ec);
        if (!ec)
            MakeExecutable(target.Path(), ec);
        if (ec) {
            result.code = static_cast<std::uint32_t>(ec.value());
            result.text = ec.message();
        }
    }
    if (result.code != 0 || result.cancelled) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        if (!result.cancelled && !m_cancel)
            m_view.SetStatusText(FailureText(result.code, result.text));
        return;
    }
    m_view.SetStatusText("Download Completed");
    m_processes.WinExec(DownloadedFileCommandLine(target.Path(), m_strInstallDir), true);
}

void CUpdaterController::StartEndTimerFromWorker() {
    m_view.PostToUi([this] {
        if (m_cancel)
            return;
        m_state = State::Finishing;
        m_timers.SetTimer(kEndTimer, kEndDelayMs, [this] { OnEndTimer(); });
    });
}

} // namespace hvx

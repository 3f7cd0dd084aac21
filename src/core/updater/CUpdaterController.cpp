/*
 * Drives one update run. Start takes the install directory's lock and arms the 5 s check timer,
 * and CheckForUpdate, on the user-interface thread, compares the server's release text with the
 * local VERSION. If they are equal it restarts the monitor; otherwise the worker runs
 * DownloadWorker. That fetches and signature-checks the list, then RunPass checks every newer
 * entry's digest, FetchFile downloads and hashes each into a partial file, and Install renames
 * them into place before starting programs. Both threads share m_cancel, polled between steps, and
 * m_bHandedOver, which lets the monitor start at most once. Every path except Stuck ends through
 * Cancel or the end timer, which quits the view.
 */
#include "core/updater/CUpdaterController.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/net/ReleaseFile.h"
#include "core/updater/ProgressTexts.h"
#include "core/updater/UpdateFileDigest.h"
#include "core/updater/UpdateFileKind.h"
#include "core/updater/UpdateList.h"
#include "core/updater/UpdatePartialFiles.h"
#include "core/updater/UpdateTarget.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace hvx {

namespace {

namespace fs = std::filesystem;

// Status text for a failed download or install step. The code prints as eight upper-case hex
// digits, so 5 gives "0x00000005". An empty text gets a fixed unknown-error tail; otherwise the
// text follows a blank line.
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

// Read permission implies execute permission, for owner, group and others alike.
void MakeExecutable(const std::string& file, std::error_code& ec) {
    // The status is read first so that exec bits are added only where read bits already exist. On
    // a status error nothing changes and ec carries the cause back to Install.
    const fs::perms perms = fs::status(file, ec).permissions();
    if (ec)
        return;
    // Owner exec is always added. For example, mode 0644 becomes 0755 and 0600 becomes 0700.
    fs::perms add = fs::perms::owner_exec;
    if ((perms & fs::perms::group_read) != fs::perms::none)
        add |= fs::perms::group_exec;
    if ((perms & fs::perms::others_read) != fs::perms::none)
        add |= fs::perms::others_exec;
    // perm_options::add only ORs bits in and leaves the existing ones untouched.
    fs::permissions(file, add, fs::perm_options::add, ec);
}

// One argument in double quotes, read back whole by the C runtime's splitting rules:
// backslashes before a quote are doubled and the quote is escaped.
std::string QuoteArgument(const std::string& arg) {
    // For example, say "hi" becomes "say \"hi\"", with the escaped quotes kept inside the outer
    // pair.
    std::string out = "\"";
    std::size_t backslashes = 0;
    // backslashes counts the run just copied. Only a run followed by a quote, or by the end of the
    // argument, is doubled; backslashes elsewhere pass through unchanged.
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else {
            // Adding backslashes + 1 doubles the run and adds one more to escape the quote itself,
            // so x\" becomes x\\\".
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

// Only stores its collaborators. The referenced services must outlive the controller, and nothing
// runs until Start.
CUpdaterController::CUpdaterController(std::string installDir, ServiceAddresses addresses,
                                       HttpTransport& http, FileDownloader& downloader,
                                       const SignatureVerifier& verifier, const FileHasher& hasher,
                                       Processes& processes, DesktopOpener& opener,
                                       UpdaterLock& lock, TimerHost& timers, UpdaterView& view,
                                       std::unique_ptr<WorkerLauncher> worker)
    : m_strInstallDir(std::move(installDir)), m_addresses(std::move(addresses)), m_http(http),
      m_downloader(downloader), m_verifier(verifier), m_hasher(hasher), m_processes(processes),
      m_opener(opener), m_lock(lock), m_timers(timers), m_view(view), m_worker(std::move(worker)) {}

CUpdaterController::~CUpdaterController() {
    // m_cancel is set first so that the polling pass returns early and any posted end-timer
    // callback does nothing. The worker is reset next, before the timers are killed.
    m_cancel = true;
    m_worker.reset();
    m_timers.KillTimer(kCheckTimer);
    m_timers.KillTimer(kEndTimer);
}

void CUpdaterController::Start() {
    // kDefaultVersion is used when the INI file gives no VERSION.
    m_strLocalVersion =
        ReadProfileString("Halvex", "VERSION", kDefaultVersion, IniPath(m_strInstallDir));
    std::string reason;
    const UpdaterLock::Outcome lock = m_lock.TryAcquire(m_strInstallDir, reason);
    // Any outcome other than Acquired ends the run through the end timer without checking. Only a
    // refusal restarts the monitor here, because when another updater holds the lock, that one
    // brings the monitor back.
    if (lock != UpdaterLock::Outcome::Acquired) {
        if (lock == UpdaterLock::Outcome::HeldByAnother) {
            m_view.SetStatusText(kAnotherUpdaterText); // that one brings the monitor back
        } else {
            m_view.SetStatusText("Update refused: " + reason + ".");
            RestartMonitorOnce();
        }
        // m_bLocked stays false on these paths, so a later Cancel does not start the monitor.
        m_state = State::Finishing;
        m_timers.SetTimer(kEndTimer, kEndDelayMs, [this] { OnEndTimer(); });
        return;
    }
    m_bLocked = true;
    // This runs only once the lock is held, when no other updater should be working in this
    // directory.
    RemoveStalePartialFiles(m_strInstallDir);
    m_state = State::Waiting;
    m_timers.SetTimer(kCheckTimer, kCheckDelayMs, [this] { OnCheckTimer(); });
}

// Moves straight to Ended and kills both timers; the worker and the download see m_cancel. The
// monitor restart depends on m_bLocked, so a run that never took the lock leaves the monitor
// alone.
void CUpdaterController::Cancel() {
    m_cancel = true;
    m_state = State::Ended;
    m_timers.KillTimer(kCheckTimer);
    m_timers.KillTimer(kEndTimer);
    // The update is given up, not the servers: unless a new program or the monitor has
    // already taken over (or another updater works here), the monitor comes back.
    if (m_bLocked)
        RestartMonitorOnce();
    m_view.Quit();
}

void CUpdaterController::RestartMonitorOnce() {
    // exchange returns the previous value atomically, so of calls from the UI and worker threads
    // only the first starts the monitor. Install sets the flag when a downloaded program starts,
    // which suppresses this.
    if (!m_bHandedOver.exchange(true))
        m_processes.StartDetached(MonitorCommandLine(), true);
}

void CUpdaterController::OnCheckTimer() {
    // Killed on its first firing, so the blocking check runs once.
    m_timers.KillTimer(kCheckTimer);
    CheckForUpdate();
}

void CUpdaterController::OnEndTimer() {
    m_timers.KillTimer(kEndTimer);
    m_state = State::Ended;
    // Together with Cancel, one of the two places that quit the view.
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
    // At most kVersionReadBytes are kept, since each chunk is cut to the room left and returning
    // false once full tells the transport to stop. For example, chunks of 900 and 300 bytes keep
    // 900, then 124.
    const HttpOutcome outcome = m_http.Perform(request, [&text](std::string_view chunk) {
        text.append(chunk.substr(0, kVersionReadBytes - text.size()));
        return text.size() < kVersionReadBytes;
    });
    // An unopened request gives an empty string. That differs from any non-empty local version, so
    // CheckForUpdate then starts the worker pass.
    if (!outcome.opened)
        return {};
    // find returns npos when there is no zero byte, so min keeps the whole text; otherwise the
    // text is cut at the first zero.
    text.resize(std::min(text.size(), text.find('\0'))); // a zero byte ends the text
    return UpdaterRemoteVersion(text);
}

void CUpdaterController::CheckForUpdate() {
    m_state = State::Checking;
    const std::string remote = FetchRemoteVersion();
    // Checked after the blocking fetch so that a cancelled run starts no pass and keeps Cancel's
    // Ended state.
    if (m_cancel)
        return;
    // Any difference starts a pass, not only a higher remote release. RunPass then skips entries
    // whose release is not above the local one.
    if (remote != m_strLocalVersion) {
        m_state = State::Updating;
        // A missing launcher or a failed start leaves the state Stuck with no end timer armed, so
        // only Cancel ends the run.
        if (!m_worker || !m_worker->Start([this] { DownloadWorker(); })) {
            m_state = State::Stuck;
            m_view.ShowThreadError();
        }
        return;
    }
    m_state = State::Restarting;
    m_view.SetStatusText("Update completed.");
    // The ".exe" of the command line resolves to the Linux program beside it.
    RestartMonitorOnce();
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
    bool programStarted = false;
    // The test is written as chunk size > cap - held, which cannot underflow because the held size
    // never exceeds the cap. For example, with 1048000 bytes held, a 1000-byte chunk is refused.
    const HttpOutcome outcome = m_http.Perform(request, [&list, &tooLarge](std::string_view chunk) {
        if (chunk.size() > kMaxListBytes - list.size()) {
            tooLarge = true;
            return false;
        }
        list.append(chunk);
        return true;
    });
    // Either the callback or the transport may report the cap. The partial list is dropped, and
    // its memory released, before the error is shown.
    if (tooLarge || outcome.tooLarge) {
        list.clear();
        list.shrink_to_fit();
        m_view.SetFileNameText("Internet connection error.");
        m_view.SetStatusText(kListTooLargeText);
    } else if (!outcome.opened) {
        m_view.SetFileNameText("Internet connection error.");
    } else if (const std::string refusal = CheckListSignature(list); !refusal.empty()) {
        m_view.SetStatusText(refusal);
    } else {
        programStarted = RunPass(list);
    }
    // After Cancel the worker neither restarts the monitor (Cancel does that when it holds the
    // lock) nor arms the end timer.
    if (m_cancel)
        return;
    // Nothing took over from the monitor: bring it back, as when the releases are equal.
    if (!programStarted)
        RestartMonitorOnce();
    // The end timer is set through the view's UI queue rather than from this thread.
    StartEndTimerFromWorker();
}

std::string CUpdaterController::CheckListSignature(const std::string& list) {
    HttpRequest request;
    request.url = m_addresses.UpdateListUrl() + kSignatureSuffix;
    request.userAgent = kListAgent;
    request.failOnHttpError = true;
    request.maxBodyBytes = kMaxSignatureBytes;
    std::string signature;
    bool tooLarge = false;
    const HttpOutcome outcome =
        m_http.Perform(request, [&signature, &tooLarge](std::string_view chunk) {
            if (chunk.size() > kMaxSignatureBytes - signature.size()) {
                tooLarge = true;
                return false;
            }
            signature.append(chunk);
            return true;
        });
    const std::string head = "Update refused: the update list is not signed (files.ini.sig: ";
    // Failures are tested in order: HTTP status, then transport error, then size. A 404 is
    // therefore reported as "HTTP 404" even if the transport also flagged an error. The verifier
    // sees the list only after all three pass.
    if (outcome.status >= 400)
        return head + "HTTP " + std::to_string(outcome.status) + ").";
    if (!outcome.opened || outcome.error != 0)
        return head + (outcome.errorText.empty() ? "not received" : outcome.errorText) + ").";
    if (tooLarge || outcome.tooLarge)
        return head + "larger than " + std::to_string(kMaxSignatureBytes) + " bytes).";
    std::string reason;
    if (!m_verifier.Verify(list, signature, reason))
        return "Update refused: bad signature on the update list (" + reason + ").";
    return {};
}

// Works in two phases over the same items. The first checks that every newer, safe entry has a
// digest within kMaxFileBytes and refuses the whole list before any download. The second fetches
// and verifies each entry into a partial file, and Install runs only if none of them stopped the
// pass.
bool CUpdaterController::RunPass(const std::string& list) {
    // Each entry with the digest line that follows it, if any.
    struct Item {
        std::string line;
        std::optional<UpdateFileDigest> digest;
        bool digestSeen = false;
    };
    std::vector<Item> items;
    for (std::string& line : SplitUpdateListLines(list)) {
        // A digest line attaches once, to the entry just before it. A second digest line, or one
        // before any entry, becomes an item of its own and is later parsed as an entry.
        if (UpdateFileDigest::IsDigestLine(line) && !items.empty() && !items.back().digestSeen) {
            items.back().digest = UpdateFileDigest::Parse(line);
            items.back().digestSeen = true;
        } else {
            items.push_back({std::move(line), std::nullopt, false});
        }
    }
    const int local = AtoiPrefix(m_strLocalVersion);
    // A newer file the list does not pin down refuses the whole list before anything moves.
    for (const Item& item : items) {
        const UpdateListEntry entry = UpdateListEntry::Parse(item.line);
        // Older and unsafe entries are skipped in this phase; the second loop reports them.
        if (entry.release <= local || !UpdateTarget::Check(m_strInstallDir, entry.name).IsSafe())
            continue;
        if (!item.digest) {
            m_view.SetStatusText(
                "Update refused: the update list gives no SHA-256 and size for \"" + entry.name +
                "\"; nothing was updated.");
            return false;
        }
        if (item.digest->size > kMaxFileBytes) {
            m_view.SetStatusText("Update refused: \"" + entry.name + "\" is announced with " +
                                 std::to_string(item.digest->size) + " bytes, more than " +
                                 std::to_string(kMaxFileBytes) + "; nothing was updated.");
            return false;
        }
    }

    std::vector<Verified> verified;
    // Removes the partial files of everything verified so far. Every early return below calls it,
    // so checked files are left behind only for Install.
    auto discard = [&verified] {
        std::error_code ignored;
        for (const Verified& v : verified)
            fs::remove(v.temporary, ignored);
    };
    for (const Item& item : items) {
        if (m_cancel) {
            discard();
            return false; // the program is ending
        }
        const UpdateListEntry entry = UpdateListEntry::Parse(item.line);
        if (entry.release <= local) {
            m_view.SetStatusText("Update version error.");
            continue;
        }
        const UpdateTarget target = UpdateTarget::Check(m_strInstallDir, entry.name);
        if (!target.IsSafe()) {
            m_view.SetStatusText(target.RefusalText(entry.name));
            continue;
        }
        // Dereferencing item.digest is valid here because the first loop refused any newer safe
        // entry without one.
        if (!FetchFile(entry.name, target.Path(), item.digest->size, item.digest->sha256,
                       verified)) {
            discard();
            return false;
        }
    }
    // A cancel during the last download is caught here, before anything is renamed.
    if (m_cancel) {
        discard();
        return false;
    }
    return Install(verified);
}

bool CUpdaterController::FetchFile(const std::string& name, const std::string& target,
                                   std::uint64_t size, const std::string& sha256,
                                   std::vector<Verified>& verified) {
    // Returns false to stop the whole pass (cancel, oversize, unreadable or mismatching file). A
    // nonzero download code returns true without adding to verified, so that one entry is just
    // skipped. The announced size serves as the download cap.
    m_view.SetFileNameText("Filename : " + name);
    // Into a temporary file beside the target; only a complete, checked file replaces it.
    const std::string temporary = PartialPathFor(target);
    DownloadResult result = m_downloader.Download(
        m_addresses.UpdateFileUrl(name), temporary, size,
        [this](std::uint64_t done, std::uint64_t total) { OnProgress(done, total); }, m_cancel);
    std::error_code ignored;
    // m_cancel is tested as well as the result, since Cancel may arrive after Download returned.
    if (result.cancelled || m_cancel) {
        fs::remove(temporary, ignored);
        return false;
    }
    if (result.tooLarge) {
        fs::remove(temporary, ignored);
        m_view.SetStatusText("Update refused: \"" + name + "\" is larger than the " +
                             std::to_string(size) +
                             " bytes the update list gives for it; nothing was updated.");
        return false;
    }
    if (result.code != 0) {
        fs::remove(temporary, ignored);
        m_view.SetStatusText(FailureText(result.code, result.text));
        return true; // a failed download: the pass goes on with the next line
    }
    std::string actual, error;
    if (!m_hasher.Sha256(temporary, actual, error)) {
        fs::remove(temporary, ignored);
        m_view.SetStatusText("Update refused: \"" + name + "\" cannot be checked (" + error +
                             "); nothing was updated.");
        return false;
    }
    // A plain string comparison against the hasher's lower-case hex digits.
    if (actual != sha256) {
        fs::remove(temporary, ignored);
        m_view.SetStatusText("Update refused: \"" + name +
                             "\" does not match the SHA-256 the update list gives for it; "
                             "nothing was updated.");
        return false;
    }
    m_view.SetStatusText("Download Completed");
    // The file stays at its partial path until Install moves it.
    verified.push_back({name, target, temporary});
    return true;
}

bool CUpdaterController::Install(const std::vector<Verified>& verified) {
    std::vector<std::pair<const Verified*, UpdateFileKind>> installed;
    for (const Verified& v : verified) {
        // The kind is read from the partial file before the rename. A failed rename or chmod
        // removes the partial file, shows the error, and skips only that file. If the rename
        // succeeded but the chmod failed, the file stays at its target and is not started.
        const UpdateFileKind kind = KindOfFile(v.temporary);
        std::error_code ec;
        fs::rename(v.temporary, v.target, ec);
        if (!ec && kind == UpdateFileKind::Program)
            MakeExecutable(v.target, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(v.temporary, ignored);
            m_view.SetStatusText(FailureText(static_cast<std::uint32_t>(ec.value()), ec.message()));
            continue;
        }
        installed.emplace_back(&v, kind);
    }
    // Started only once every checked file is in place.
    bool programStarted = false;
    // Programs start only after the rename loop, so every renamed file is already in place. Each
    // started program sets m_bHandedOver, which keeps RestartMonitorOnce from starting the
    // monitor. A nonzero result from StartDetached is shown as the error.
    for (const auto& [v, kind] : installed) {
        if (kind == UpdateFileKind::Program) {
            const unsigned result = m_processes.StartDetached(
                DownloadedFileCommandLine(v->target, m_strInstallDir), true);
            if (result == 0) {
                programStarted = true;
                m_bHandedOver = true;
            } else {
                m_view.SetStatusText("Cannot start \"" + v->name + "\" (error " +
                                     std::to_string(result) + ").");
            }
        } else if (m_opener.HasDisplay()) {
            std::string reason;
            if (!m_opener.Open(v->target, reason))
                m_view.SetStatusText("Cannot open \"" + v->name + "\": " + reason + ".");
        }
    }
    return programStarted;
}

void CUpdaterController::StartEndTimerFromWorker() {
    // The posted lambda checks m_cancel again on the UI thread. A Cancel between posting and
    // running therefore wins, and no end timer is armed after Ended.
    m_view.PostToUi([this] {
        if (m_cancel)
            return;
        m_state = State::Finishing;
        m_timers.SetTimer(kEndTimer, kEndDelayMs, [this] { OnEndTimer(); });
    });
}

} // namespace hvx

/*
 * Decides whether this machine's NSS databases and, for root, its system store trust one local
 * certificate authority, and adds it to them or removes it. Holds, Add and Remove pick a path by
 * target kind. System-store targets write or unlink one file and then run update-ca-certificates.
 * NSS targets run certutil on a "sql:" database and find the authority by comparing PEM bodies,
 * under any nickname that starts with kNicknamePrefix. TargetsOf and HomeFolder find the targets
 * for a given home.
 */
#include "platform/posix/CertutilTrustStore.h"

#include "core/common/TextFile.h"
#include "core/https/FirefoxProfiles.h"
#include "core/https/LocalAuthorityTrust.h"
#include "platform/posix/PosixCommandRunner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {

namespace {

// Limit for every certutil run; update-ca-certificates gets its own 120 s in UpdateSystemStore.
constexpr unsigned kToolTimeoutMs = 30000;

// The base64 body of the first PEM certificate in `text`, without line breaks: two
// encodings of one certificate compare equal.
std::string PemBody(const std::string& text) {
    // Only the first BEGIN/END pair counts. With no BEGIN or no END after it, the result is empty,
    // which callers treat as unreadable.
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::size_t start = text.find(begin);
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("-----END CERTIFICATE-----", start);
    if (end == std::string::npos)
        return {};
    std::string body;
    // Drops newlines, carriage returns and spaces between the markers, so "AB\r\nCD" and "ABCD"
    // give the same body.
    for (std::size_t i = start + begin.size(); i < end; ++i) {
        if (text[i] != '\n' && text[i] != '\r' && text[i] != ' ')
            body += text[i];
    }
    return body;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The reason of a tool that failed: what it printed (its last line), or why it did not run.
std::string ToolFailure(const std::string& tool, const CommandRun& run) {
    if (run.timedOut)
        return tool + " did not finish within " + std::to_string(kToolTimeoutMs / 1000) + " s";
    // RunCommand reports -1 when the program could not be started at all; any other code falls
    // through to the tool's own output.
    if (run.exitCode == -1)
        return tool + " cannot be run (is " +
               (tool == "certutil" ? std::string("libnss3-tools")
                                   : std::string("ca-certificates")) +
               " installed?)";
    // Trailing newlines and spaces are trimmed first, so "x\nerror: bad\n" yields "certutil
    // failed: error: bad" rather than an empty last line.
    std::string text = run.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const std::size_t lastLine = text.rfind('\n');
    if (lastLine != std::string::npos)
        text = text.substr(lastLine + 1);
    return tool + " failed" + (text.empty() ? "" : ": " + text);
}

std::string Db(const std::string& folder) {
    // The "sql:" prefix makes certutil open the SQLite form of the database, the cert9.db that the
    // existence checks look for.
    return "sql:" + folder;
}

// Puts `bytes` at `path` (mode 0644) through a temporary file beside it and a rename, and
// leaves nothing else in the system's folder (no lock file: only root writes there).
bool WriteSystemFile(const std::string& path, const std::string& bytes, std::string& error) {
    // The temporary name sits in the same folder as `path`, so the rename replaces the file in one
    // step on the same filesystem, and readers never see a half-written certificate.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkostemp creates the file readable by its owner only; 0644 lets other users' tools read the
    // installed certificate.
    bool ok = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal before transferring anything is retried; a zero or
        // negative count from any other cause ends the loop with `ok` false.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // fsync and close both run even after a failed write, so the descriptor is always closed, and
    // the data is on disk before the rename makes it visible.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is unlinked, so the folder keeps only the old file or the
    // new one.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool UpdateSystemStore(std::string& error) {
    const CommandRun run = RunCommand({"update-ca-certificates"}, 120000);
    if (run.exitCode != 0) {
        error = ToolFailure("update-ca-certificates", run);
        return false;
    }
    return true;
}

} // namespace

CertutilTrustStore::CertutilTrustStore(std::string authorityPem, std::string nickname)
    : m_authorityPem(std::move(authorityPem)), m_nickname(std::move(nickname)) {}

std::vector<std::string> CertutilTrustStore::OurNicknames(const std::string& folder,
                                                          bool trustedOnly, std::string& error) {
    std::vector<std::string> found;
    // A folder without cert9.db yields an empty list and no error, which Holds reads as "not
    // held".
    if (!Exists(folder + "/cert9.db"))
        return found; // no database: nothing there
    const std::optional<std::string> ours = ReadFileBytes(m_authorityPem);
    if (!ours || PemBody(*ours).empty()) {
        error = "cannot read the authority's certificate " + m_authorityPem;
        return found;
    }
    // Lists every certificate in the database; each line whose nickname starts with the prefix is
    // then fetched again with -a and compared by its PEM body.
    const CommandRun list = RunCommand({"certutil", "-L", "-d", Db(folder)}, kToolTimeoutMs);
    if (list.exitCode != 0) {
        error = ToolFailure("certutil", list);
        return found;
    }
    // "NICKNAME    C,,": the trust flags are the last word of the line.
    for (std::string line : SplitTextLines(list.output)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.rfind(kNicknamePrefix, 0) != 0)
            continue;
        // The split is at the last blank, so nicknames that contain spaces stay whole.
        const std::size_t gap = line.find_last_of(" \t");
        if (gap == std::string::npos)
            continue;
        const std::string flags = line.substr(gap + 1);
        std::string nickname = line.substr(0, gap);
        while (!nickname.empty() && (nickname.back() == ' ' || nickname.back() == '\t'))
            nickname.pop_back();
        // Only the first comma field, the TLS-server flags, is checked. "CT,C,C" counts as
        // trusted; ",," or "P,," does not.
        if (trustedOnly && flags.substr(0, flags.find(',')).find('C') == std::string::npos)
            continue;
        const CommandRun pem =
            RunCommand({"certutil", "-L", "-d", Db(folder), "-n", nickname, "-a"}, kToolTimeoutMs);
        // A listed name whose certificate cannot be fetched, or differs from ours, is skipped
        // without setting `error`.
        if (pem.exitCode == 0 && PemBody(pem.output) == PemBody(*ours))
            found.push_back(nickname);
    }
    return found;
}

bool CertutilTrustStore::EnsureNssDatabase(const std::string& folder, bool makeFolder,
                                           std::string& error) {
    if (Exists(folder + "/cert9.db"))
        return true;
    if (makeFolder) {
        // ~/.pki/nssdb: made as the browsers make it, for this user only.
        const std::string pki = folder.substr(0, folder.rfind('/'));
        if ((::mkdir(pki.c_str(), 0700) != 0 && errno != EEXIST) ||
            (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
            error = "cannot make " + folder + ": " + std::strerror(errno);
            return false;
        }
    } else if (!Exists(folder)) {
        error = "the folder " + folder + " does not exist";
        return false;
    }
    // Creates an empty database with no password, so later certutil calls need no prompt.
    const CommandRun run =
        RunCommand({"certutil", "-N", "-d", Db(folder), "--empty-password"}, kToolTimeoutMs);
    if (run.exitCode != 0) {
        error = ToolFailure("certutil", run);
        return false;
    }
    return true;
}

std::optional<bool> CertutilTrustStore::Holds(const TrustTarget& target, std::string& error) {
    if (target.kind == TrustTarget::Kind::SystemStore) {
        const std::optional<std::string> installed = ReadFileBytes(target.location);
        const std::optional<std::string> ours = ReadFileBytes(m_authorityPem);
        if (!ours) {
            error = "cannot read the authority's certificate " + m_authorityPem;
            return std::nullopt;
        }
        // A missing or unreadable installed file counts as "not held" rather than an error; only
        // our own certificate being unreadable is one.
        return installed && PemBody(*installed) == PemBody(*ours);
    }
    const std::vector<std::string> names = OurNicknames(target.location, true, error);
    // OurNicknames reports failure only through `error`, so an empty list with an empty error
    // means "not held".
    if (!error.empty())
        return std::nullopt;
    return !names.empty();
}

bool CertutilTrustStore::Add(const TrustTarget& target, std::string& error) {
    if (target.kind == TrustTarget::Kind::SystemStore) {
        const std::optional<std::string> ours = ReadFileBytes(m_authorityPem);
        if (!ours) {
            error = "cannot read the authority's certificate " + m_authorityPem;
            return false;
        }
        return WriteSystemFile(target.location, *ours, error) && UpdateSystemStore(error);
    }
    // Only the user's own database may be created together with its folders; a Firefox profile's
    // folder must already exist.
    if (!EnsureNssDatabase(target.location, target.kind == TrustTarget::Kind::UserNss, error))
        return false;
    // The name must carry the prefix, or OurNicknames would never find the added copy, and Holds
    // and Remove would miss it.
    if (m_nickname.rfind(kNicknamePrefix, 0) != 0) {
        error = "the authority has no name of its own";
        return false;
    }
    // Already present and trusted under some prefixed name: nothing is added, so repeated calls
    // are harmless.
    if (!OurNicknames(target.location, true, error).empty())
        return true;
    if (!error.empty())
        return false;
    // Another certificate under the name (an authority made before this one): replaced.
    RunCommand({"certutil", "-D", "-d", Db(target.location), "-n", m_nickname}, kToolTimeoutMs);
    // "C,," marks the certificate as a trusted CA for TLS servers only, which is the field
    // OurNicknames checks.
    const CommandRun run = RunCommand({"certutil", "-A", "-d", Db(target.location), "-n",
                                       m_nickname, "-t", "C,,", "-i", m_authorityPem},
                                      kToolTimeoutMs);
    if (run.exitCode != 0) {
        error = ToolFailure("certutil", run);
        return false;
    }
    return true;
}

bool CertutilTrustStore::Remove(const TrustTarget& target, std::string& error) {
    if (target.kind == TrustTarget::Kind::SystemStore) {
        // An already missing file is not an error, but the store is still rebuilt.
        if (::unlink(target.location.c_str()) != 0 && errno != ENOENT) {
            error = "cannot remove " + target.location + ": " + std::strerror(errno);
            return false;
        }
        return UpdateSystemStore(error);
    }
    if (!Exists(target.location + "/cert9.db"))
        return true;
    // The authority goes under every name it was added with.
    const std::vector<std::string> names = OurNicknames(target.location, false, error);
    if (!error.empty())
        return false;
    for (const std::string& nickname : names) {
        const CommandRun run = RunCommand(
            {"certutil", "-D", "-d", Db(target.location), "-n", nickname}, kToolTimeoutMs);
        if (run.exitCode != 0) {
            error = ToolFailure("certutil", run);
            return false;
        }
    }
    // Lists the database again to confirm that every deletion took effect.
    if (!OurNicknames(target.location, false, error).empty()) {
        error = "certutil left it in " + target.location;
        return false;
    }
    // A failure of the confirming list leaves `error` set, and Remove then returns false.
    return error.empty();
}

std::string CertutilTrustStore::HomeFolder() {
    // $HOME is used only when it is an absolute path; otherwise the account's entry is used, and
    // "/" when that lookup fails too.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return pw->pw_dir;
    return "/";
}

std::vector<TrustTarget> CertutilTrustStore::TargetsOf(const std::string& home) {
    std::vector<FirefoxProfile> profiles;
    for (const std::string& root : FirefoxProfileRoots(home)) {
        // A root without a readable profiles.ini adds no profiles; listed profiles whose folders
        // no longer exist are dropped.
        if (const std::optional<std::string> ini = ReadFileBytes(root + "/profiles.ini")) {
            for (FirefoxProfile& profile : ParseFirefoxProfiles(*ini, root)) {
                if (Exists(profile.folder))
                    profiles.push_back(std::move(profile));
            }
        }
    }
    // The system-store file is offered only when the effective user is root; otherwise an empty
    // location is passed.
    return TrustTargetsOf(home, profiles, ::geteuid() == 0 ? kSystemStoreFile : "");
}

} // namespace hvx

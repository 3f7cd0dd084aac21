#include "platform/posix/CertutilTrustStore.h"

#include "core/common/TextFile.h"
#include "core/https/FirefoxProfiles.h"
#include "core/https/LocalAuthorityTrust.h"
#include "platform/posix/PosixCommandRunner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {

namespace {

constexpr unsigned kToolTimeoutMs = 30000;

// The base64 body of the first PEM certificate in `text`, without line breaks: two
// encodings of one certificate compare equal.
std::string PemBody(const std::string& text) {
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::size_t start = text.find(begin);
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("-----END CERTIFICATE-----", start);
    if (end == std::string::npos)
        return {};
    std::string body;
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
    if (run.exitCode == -1)
        return tool + " cannot be run (is " +
               (tool == "certutil" ? std::string("libnss3-tools")
                                   : std::string("ca-certificates")) +
               " installed?)";
    std::string text = run.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const std::size_t lastLine = text.rfind('\n');
    if (lastLine != std::string::npos)
        text = text.substr(lastLine + 1);
    return tool + " failed" + (text.empty() ? "" : ": " + text);
}

std::string Db(const std::string& folder) {
    return "sql:" + folder;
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

bool CertutilTrustStore::NssHolds(const std::string& folder, bool& holds, std::string& error) {
    holds = false;
    if (!Exists(folder + "/cert9.db"))
        return true; // no database: nothing trusted there
    const std::optional<std::string> ours = ReadFileBytes(m_authorityPem);
    if (!ours || PemBody(*ours).empty()) {
        error = "cannot read the authority's certificate " + m_authorityPem;
        return false;
    }
    const CommandRun pem =
        RunCommand({"certutil", "-L", "-d", Db(folder), "-n", m_nickname, "-a"}, kToolTimeoutMs);
    if (pem.exitCode == -1) {
        error = ToolFailure("certutil", pem);
        return false;
    }
    if (pem.exitCode != 0 || PemBody(pem.output) != PemBody(*ours))
        return true; // not there, or another certificate under the name
    // There: trusted as an authority for TLS servers ("C" in the first trust field)?
    const CommandRun list = RunCommand({"certutil", "-L", "-d", Db(folder)}, kToolTimeoutMs);
    if (list.exitCode != 0) {
        error = ToolFailure("certutil", list);
        return false;
    }
    for (const std::string& line : SplitTextLines(list.output)) {
        if (line.rfind(m_nickname, 0) != 0)
            continue;
        std::string flags = line.substr(m_nickname.size());
        flags.erase(0, flags.find_first_not_of(" \t"));
        flags = flags.substr(0, flags.find(','));
        if (flags.find('C') != std::string::npos)
            holds = true;
    }
    return true;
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
        return installed && PemBody(*installed) == PemBody(*ours);
    }
    bool holds = false;
    if (!NssHolds(target.location, holds, error))
        return std::nullopt;
    return holds;
}

bool CertutilTrustStore::Add(const TrustTarget& target, std::string& error) {
    if (target.kind == TrustTarget::Kind::SystemStore) {
        const std::optional<std::string> ours = ReadFileBytes(m_authorityPem);
        if (!ours) {
            error = "cannot read the authority's certificate " + m_authorityPem;
            return false;
        }
        FileReplaceOptions options;
        options.newFileMode = 0644;
        return ReplaceFileContents(target.location, *ours, options, error) &&
               UpdateSystemStore(error);
    }
    if (!EnsureNssDatabase(target.location, target.kind == TrustTarget::Kind::UserNss, error))
        return false;
    bool holds = false;
    if (!NssHolds(target.location, holds, error))
        return false;
    if (holds)
        return true;
    // Another certificate under the name (an authority made before this one): replaced.
    RunCommand({"certutil", "-D", "-d", Db(target.location), "-n", m_nickname}, kToolTimeoutMs);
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
        if (::unlink(target.location.c_str()) != 0 && errno != ENOENT) {
            error = "cannot remove " + target.location + ": " + std::strerror(errno);
            return false;
        }
        return UpdateSystemStore(error);
    }
    if (!Exists(target.location + "/cert9.db"))
        return true;
    // Every certificate under the name goes (one per authority this user ever had).
    for (int i = 0; i < 16; ++i) {
        const CommandRun run = RunCommand(
            {"certutil", "-D", "-d", Db(target.location), "-n", m_nickname}, kToolTimeoutMs);
        if (run.exitCode == -1 || run.timedOut) {
            error = ToolFailure("certutil", run);
            return false;
        }
        if (run.exitCode != 0)
            break;
    }
    bool holds = false;
    if (!NssHolds(target.location, holds, error))
        return false;
    if (holds) {
        error = "certutil left it in " + target.location;
        return false;
    }
    return true;
}

std::string CertutilTrustStore::HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return pw->pw_dir;
    return "/";
}

std::vector<TrustTarget> CertutilTrustStore::TargetsOf(const std::string& home) {
    std::vector<FirefoxProfile> profiles;
    for (const std::string& root : FirefoxProfileRoots(home)) {
        if (const std::optional<std::string> ini = ReadFileBytes(root + "/profiles.ini")) {
            for (FirefoxProfile& profile : ParseFirefoxProfiles(*ini, root)) {
                if (Exists(profile.folder))
                    profiles.push_back(std::move(profile));
            }
        }
    }
    return TrustTargetsOf(home, profiles, ::geteuid() == 0 ? kSystemStoreFile : "");
}

} // namespace hvx

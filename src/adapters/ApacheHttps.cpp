#include "ApacheHttps.h"

#include "AdapterSupport.h"

#include "core/common/TextFile.h"
#include "core/https/CertificateCheckRecord.h"
#include "core/https/HttpsConfig.h"
#include "core/https/LocalNames.h"
#include "core/servers/ApachePortRule.h"
#include "core/sites/SiteList.h"
#include "platform/posix/OpenSslLocalAuthority.h"
#include "platform/posix/PosixFileReplacer.h"
#include "platform/posix/PosixHostNetwork.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx::adapter {

namespace {

const char* kWho = "Apache";

// Whether the https.conf in place has Apache listen on `port`.
bool ListensOn(const std::string& httpsConf, int port) {
    const std::optional<std::string> text = ReadFileBytes(httpsConf);
    return text && text->find("\nListen 127.0.0.1:" + std::to_string(port) + " https\n") !=
                       std::string::npos;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The HTTP port of httpd.conf, 0 without one.
int HttpPort(const std::string& confText) {
    std::istringstream in(confText);
    return ReadApachePort(in, 0);
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// A certificate that HTTPS serves: its host names (the first one names its files) and the
// folder of its site.
struct WantedCertificate {
    std::vector<std::string> names;
    std::string documentRoot;
    std::string certificateFile;
    std::string keyFile;
};

// One for localhost and 127.0.0.1 (the install directory's htdocs/), then one per site.
std::vector<WantedCertificate> WantedCertificates(const std::string& apacheDir,
                                                  const std::string& confDir) {
    const std::string installDir = ParentDir(ParentDir(apacheDir));
    const std::string sslDir = confDir + "/ssl";
    std::vector<WantedCertificate> wanted;
    auto add = [&](std::vector<std::string> names, const std::string& documentRoot) {
        const std::string files = sslDir + "/" + names.front();
        wanted.push_back({std::move(names), documentRoot, files + ".pem", files + ".key"});
    };
    add({"localhost", "127.0.0.1"}, installDir + "/htdocs");
    for (const LocalSite& site : SiteFolders(installDir))
        add({site.hostName}, site.documentRoot);
    return wanted;
}

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

// The files a check of `wanted` against `authority` reads, as they are now.
CertificateCheckInputs CheckInputs(const OpenSslLocalAuthority& authority,
                                   const std::vector<WantedCertificate>& wanted) {
    CertificateCheckInputs inputs;
    for (const std::string& file : {authority.CertificateFile(), authority.KeyFile()})
        inputs.AddFile(file, StampOf(file));
    for (const WantedCertificate& w : wanted) {
        inputs.AddNames(w.names);
        inputs.AddFile(w.certificateFile, StampOf(w.certificateFile));
        inputs.AddFile(w.keyFile, StampOf(w.keyFile));
    }
    return inputs;
}

std::string CheckRecordPath(const std::string& confDir) {
    return confDir + "/ssl/checked";
}

// When the last check found these same files serving, and still in their time: the moment
// the first of them enters its renewal window.
std::optional<std::int64_t> VouchedRenewalMoment(const OpenSslLocalAuthority& authority,
                                                 const std::vector<WantedCertificate>& wanted,
                                                 const std::string& confDir) {
    const std::optional<std::string> record = ReadFileBytes(CheckRecordPath(confDir));
    if (!record)
        return std::nullopt;
    return RecordedRenewalMoment(*record, CheckInputs(authority, wanted), Now());
}

// Opens every certificate with OpenSSL: makes the authority on first use and a certificate
// that is missing, wrong or near its end, and puts each one that serves into `config`.
// When all of them serve, the check is recorded for the next start.
void CheckCertificates(const std::vector<WantedCertificate>& wanted, const std::string& confDir,
                       HttpsServerConfig& config) {
    // A check that fails half-way leaves no record behind: the next start checks again.
    const std::string recordPath = CheckRecordPath(confDir);
    ::unlink(recordPath.c_str());
    OpenSslLocalAuthority authority(OpenSslLocalAuthority::DefaultFolder());
    std::string error;
    if (!authority.Ensure(error)) {
        config.offReason = "no local authority: " + error;
        return;
    }
    std::int64_t validFrom = std::numeric_limits<std::int64_t>::min();
    std::int64_t renewFrom = std::numeric_limits<std::int64_t>::max();
    for (const WantedCertificate& w : wanted) {
        std::string renewed;
        CertificateFacts facts;
        if (!authority.EnsureSiteCertificate(w.names, w.certificateFile, w.keyFile, renewed, error,
                                             &facts)) {
            Note(kWho, "no HTTPS for " + w.names.front() + ": " + error);
            continue;
        }
        if (!renewed.empty())
            Note(kWho, "made the certificate of " + w.names.front() + " (" + renewed + ")");
        config.sites.push_back({w.names.front(), w.documentRoot, w.certificateFile, w.keyFile});
        validFrom = std::max(validFrom, facts.notBefore);
        renewFrom = std::min(renewFrom, SecondsUntilRenewal(facts.notAfter, 0));
    }
    if (config.sites.size() != wanted.size() || !(validFrom < renewFrom))
        return;
    FileReplaceOptions options;
    options.newFileMode = 0600;
    if (!ReplaceFileContents(
            recordPath,
            CertificateCheckRecordText(CheckInputs(authority, wanted), validFrom, renewFrom),
            options, error))
        Note(kWho, "the certificates will be checked again at the next start: " + error);
}

} // namespace

std::vector<LocalSite> SiteFolders(const std::string& installDir) {
    // The same sites as those of sites.conf (names, links, public/ or web/), so that every
    // site answers on both ports from the same folder.
    std::vector<LocalSite> sites;
    for (const Site& site : ScanSites(installDir + "/htdocs").sites)
        sites.push_back({SiteHostName(site), site.documentRoot});
    return sites;
}

void PrepareHttps(const std::string& apacheDir, const std::string& httpdConf, bool restart) {
    PosixFileReplacer replacer(PosixFileReplacer::kInteractiveLockWaitMs);
    FileReplacer* previous = SetFileReplacer(&replacer);
    struct Restore {
        FileReplacer* previous;
        ~Restore() { SetFileReplacer(previous); }
    } restore{previous};

    const std::string confDir = ParentDir(httpdConf);
    const std::string httpsConf = confDir + "/" + std::string(kHttpsConfigName);
    std::optional<std::string> text = ReadFileBytes(httpdConf);
    if (!text)
        return; // Apache itself says that it cannot read its configuration
    if (!MentionsHttpsConfig(*text)) {
        std::string error;
        const std::string withInclude = WithHttpsInclude(*text, httpsConf);
        if (!ReplaceFileContents(httpdConf, withInclude, error)) {
            Note(kWho, "HTTPS stays off: cannot add its lines to " + httpdConf + ": " + error);
            return;
        }
        Note(kWho, "added the HTTPS lines to " + httpdConf);
        text = withInclude;
    }

    HttpsServerConfig config;
    config.port = ReadHttpsPort(*text);
    config.sessionCacheFile = apacheDir + "/logs/ssl_scache";
    if (config.port < 0) {
        config.offReason = "the Define HALVEX_HTTPS_PORT line of httpd.conf holds no port number";
    } else if (config.port > 0 && config.port == HttpPort(*text)) {
        config.offReason = "its port " + std::to_string(config.port) + " is the HTTP port";
    } else if (config.port > 0 && (!restart || !ListensOn(httpsConf, config.port))) {
        // At a restart the running server holds its own port; a port it does not hold yet
        // must be free, or the restart would end Apache.
        const PortStatus status = PosixHostNetwork("127.0.0.1").ProbePort(config.port);
        if (status == PortStatus::Denied)
            config.offReason = "this user may not listen on port " + std::to_string(config.port);
        else if (status != PortStatus::Free)
            config.offReason = "port " + std::to_string(config.port) + " is in use";
    }

    if (config.port > 0 && config.offReason.empty()) {
        const std::vector<WantedCertificate> wanted = WantedCertificates(apacheDir, confDir);
        const OpenSslLocalAuthority authority(OpenSslLocalAuthority::DefaultFolder());
        if (VouchedRenewalMoment(authority, wanted, confDir)) {
            // The same files as at the last check, which found every one of them serving.
            for (const WantedCertificate& w : wanted)
                config.sites.push_back(
                    {w.names.front(), w.documentRoot, w.certificateFile, w.keyFile});
        } else {
            CheckCertificates(wanted, confDir, config);
        }
    }
    // Started by root in a user's install directory: the certificates stay that user's, so
    // that the user's own start can renew them.
    if (IsRoot() && IsFolder(confDir + "/ssl")) {
        if (const std::optional<Account> owner = NonRootOwner(ParentDir(ParentDir(apacheDir)))) {
            std::string error;
            if (GiveTree(confDir + "/ssl", owner->uid, owner->gid, error) < 0)
                Note(kWho, "the certificates stay root's: " + error);
        }
    }
    if (!config.offReason.empty() && config.port != 0)
        Note(kWho, "HTTPS is off: " + config.offReason);

    // Written only when its text changes: most starts find it as they would write it, and
    // leave it alone instead of replacing it and flushing it to the disk.
    const std::string httpsText = BuildHttpsConfig(config);
    if (ReadFileBytes(httpsConf) == httpsText)
        return;
    std::string error;
    if (!ReplaceFileContents(httpsConf, httpsText, error))
        Note(kWho, "cannot write " + httpsConf + ": " + error);
}

std::optional<std::int64_t> SecondsUntilNextRenewal(const std::string& apacheDir,
                                                    const std::string& httpdConf) {
    const std::string confDir = ParentDir(httpdConf);
    const std::optional<std::string> text =
        ReadFileBytes(confDir + "/" + std::string(kHttpsConfigName));
    if (!text || text->find("\nListen 127.0.0.1:") == std::string::npos)
        return std::nullopt;
    OpenSslLocalAuthority authority(OpenSslLocalAuthority::DefaultFolder());
    // The files the last check found serving, unchanged: their moment is on record (the
    // certificates served are among them).
    if (const std::optional<std::int64_t> moment =
            VouchedRenewalMoment(authority, WantedCertificates(apacheDir, confDir), confDir))
        return *moment - Now();
    std::string error;
    if (!authority.Ensure(error))
        return std::nullopt;
    // The certificate and key files of the virtual hosts, in their order.
    auto quoted = [](const std::string& line, const std::string& directive) {
        const std::string head = "    " + directive + " \"";
        if (line.rfind(head, 0) != 0 || line.size() < head.size() + 1 || line.back() != '"')
            return std::string();
        return line.substr(head.size(), line.size() - head.size() - 1);
    };
    std::optional<std::int64_t> first;
    std::string certificate;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const std::string& line : SplitTextLines(*text)) {
        if (std::string file = quoted(line, "SSLCertificateFile"); !file.empty()) {
            certificate = file;
            continue;
        }
        const std::string key = quoted(line, "SSLCertificateKeyFile");
        if (key.empty() || certificate.empty())
            continue;
        const CertificateFacts facts = authority.Inspect(certificate, key);
        const std::int64_t left = facts.readable ? SecondsUntilRenewal(facts.notAfter, now) : -1;
        if (!first || left < *first)
            first = left;
        certificate.clear();
    }
    return first;
}

} // namespace hvx::adapter

#include "ApacheHttps.h"

#include "AdapterSupport.h"

#include "core/common/TextFile.h"
#include "core/https/HttpsConfig.h"
#include "core/https/LocalNames.h"
#include "core/servers/ApachePortRule.h"
#include "core/sites/SiteList.h"
#include "platform/posix/OpenSslLocalAuthority.h"
#include "platform/posix/PosixFileReplacer.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx::adapter {

namespace {

const char* kWho = "Apache";

// Whether a listener could take 127.0.0.1:`port` now.
bool PortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // cannot tell: Apache will
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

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
    } else if (config.port > 0 && !PortFree(config.port) &&
               (!restart || !ListensOn(httpsConf, config.port))) {
        // At a restart the running server holds its own port; a port it does not hold yet
        // must be free, or the restart would end Apache.
        config.offReason = "port " + std::to_string(config.port) + " is in use";
    }

    if (config.port > 0 && config.offReason.empty()) {
        OpenSslLocalAuthority authority(OpenSslLocalAuthority::DefaultFolder());
        std::string error;
        if (!authority.Ensure(error)) {
            config.offReason = "no local authority: " + error;
        } else {
            const std::string installDir = ParentDir(ParentDir(apacheDir));
            const std::string sslDir = confDir + "/ssl";
            struct Wanted {
                std::vector<std::string> names;
                std::string documentRoot;
            };
            std::vector<Wanted> wanted{{{"localhost", "127.0.0.1"}, installDir + "/htdocs"}};
            for (const LocalSite& site : SiteFolders(installDir))
                wanted.push_back({{site.hostName}, site.documentRoot});
            for (const Wanted& w : wanted) {
                const std::string cert = sslDir + "/" + w.names.front() + ".pem";
                const std::string key = sslDir + "/" + w.names.front() + ".key";
                std::string renewed;
                if (!authority.EnsureSiteCertificate(w.names, cert, key, renewed, error)) {
                    Note(kWho, "no HTTPS for " + w.names.front() + ": " + error);
                    continue;
                }
                if (!renewed.empty())
                    Note(kWho, "made the certificate of " + w.names.front() + " (" + renewed + ")");
                config.sites.push_back({w.names.front(), w.documentRoot, cert, key});
            }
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

std::optional<std::int64_t> SecondsUntilNextRenewal(const std::string& httpdConf) {
    const std::optional<std::string> text =
        ReadFileBytes(ParentDir(httpdConf) + "/" + std::string(kHttpsConfigName));
    if (!text || text->find("\nListen 127.0.0.1:") == std::string::npos)
        return std::nullopt;
    OpenSslLocalAuthority authority(OpenSslLocalAuthority::DefaultFolder());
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

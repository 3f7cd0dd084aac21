/*
 * Writes and reads the HTTPS parts of Apache's configuration. BuildHttpsConfig turns the sites
 * that pass HttpsSiteProblem into https.conf, or into a file of comments saying why HTTPS is off.
 * ReadHttpsPort, MentionsHttpsConfig and WithHttpsInclude read and extend httpd.conf through a
 * word split of each line. HttpsPortServed and HttpsHomeAddress check both files on disk to tell
 * which port the last written https.conf really listens on.
 */
#include "core/https/HttpsConfig.h"

#include "core/common/AsciiCase.h"
#include "core/common/TextFile.h"
#include "core/https/LocalNames.h"

#include <charconv>

namespace hvx {

namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// A double quote would end a quoted Apache argument, a line break would end the directive, and
// "${" would be expanded by Apache as a defined variable.
bool Unquotable(const std::string& text) {
    return text.find_first_of("\"\r\n") != std::string::npos ||
           text.find("${") != std::string::npos;
}

// The words of a configuration line, blanks, tabs and stray carriage returns between them.
std::vector<std::string_view> Words(std::string_view line) {
    // Example: "Define  HALVEX_HTTPS_PORT\t8443\r" gives three words. A commented line starts with
    // a word beginning with '#', so it never matches "Define".
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A name as a comment may carry it: control characters (a line break would end the
// comment) shown as '?'.
std::string Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // The cast keeps bytes above 0x7f, such as UTF-8 letters, unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return out;
}

} // namespace

std::string HttpsSiteProblem(const HttpsSite& site) {
    // The name is checked first, then each path in turn; the first problem found is returned.
    if (!IsLocalHostName(site.hostName))
        return "'" + Printable(site.hostName) +
               "' is not a local name (localhost, *.localhost, *.test)";
    for (const std::string* path : {&site.documentRoot, &site.certificateFile, &site.keyFile}) {
        if (path->empty())
            return "a path of " + Printable(site.hostName) + " is empty";
        if (Unquotable(*path))
            return "a path of " + Printable(site.hostName) + " holds a quote, a line break or '${'";
    }
    return {};
}

std::string BuildHttpsConfig(const HttpsServerConfig& config) {
    std::string out =
        "# HTTPS for this machine's own names, with certificates of the local authority.\n"
        "# Written by the Apache program at each start and restart: changes here are lost.\n"
        "# The port is the Define HALVEX_HTTPS_PORT line of httpd.conf (0 switches HTTPS off).\n";
    std::vector<const HttpsSite*> usable;
    std::string leftOut;
    // Left-out sites are listed as comments whether HTTPS ends up on or off.
    for (const HttpsSite& site : config.sites) {
        const std::string problem = HttpsSiteProblem(site);
        if (problem.empty())
            usable.push_back(&site);
        else
            leftOut += "# Left out: " + problem + "\n";
    }
    std::string reason = config.offReason;
    // Any port outside 1..65535 switches HTTPS off with this reason, replacing the caller's
    // offReason. Otherwise that offReason stands, and with none an empty site list becomes the
    // reason.
    if (config.port <= 0 || config.port > 65535)
        reason = "the port is 0";
    else if (reason.empty() && usable.empty())
        reason = "no site has a certificate";
    // An empty or unquotable session cache path also switches HTTPS off, and is named only when
    // there is no other reason.
    if (!reason.empty() || Unquotable(config.sessionCacheFile) || config.sessionCacheFile.empty()) {
        if (reason.empty())
            reason = "the session cache path is unusable";
        // The off file holds no Listen line, which is how HttpsPortServed tells that HTTPS is off.
        return out + leftOut + "# HTTPS is off: " + reason + "\n";
    }

    const std::string port = std::to_string(config.port);
    out += "\n"
           "<IfModule !ssl_module>\n"
           "    LoadModule ssl_module /usr/lib/apache2/modules/mod_ssl.so\n"
           "</IfModule>\n"
           "<IfModule !socache_shmcb_module>\n"
           "    LoadModule socache_shmcb_module /usr/lib/apache2/modules/mod_socache_shmcb.so\n"
           "</IfModule>\n"
           "\n"
           "# The certificates name local names only: HTTPS answers on this machine only.\n"
           "Listen 127.0.0.1:" +
           port +
           " https\n"
           "SSLProtocol -all +TLSv1.2 +TLSv1.3\n"
           "SSLCipherSuite "
           "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
           "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
           "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305\n"
           "SSLHonorCipherOrder off\n"
           "SSLSessionTickets off\n"
           "SSLSessionCache " +
           Quoted("shmcb:" + config.sessionCacheFile + "(512000)") +
           "\n"
           "SSLSessionCacheTimeout 300\n"
           "\n"
           "# Both addresses, for the administration page.\n"
           "SetEnv HALVEX_HTTPS_ADDRESS \"https://localhost:" +
           port +
           "/\"\n"
           "<IfDefine HALVEX_PORT>\n"
           "    SetEnv HALVEX_HTTP_ADDRESS \"http://127.0.0.1:${HALVEX_PORT}/\"\n"
           "</IfDefine>\n";
    out += leftOut;
    for (const HttpsSite* site : usable) {
        const std::string name = NormalLocalHostName(site->hostName);
        out += "\n<VirtualHost *:" + port + ">\n    ServerName " + name + "\n";
        // The first virtual host on a port is Apache's default for names no other host claims; it
        // also takes 127.0.0.1.
        if (site == usable.front() && name != "127.0.0.1")
            out += "    ServerAlias 127.0.0.1\n";
        out += "    DocumentRoot " + Quoted(site->documentRoot) +
               "\n"
               "    SSLEngine on\n"
               "    SSLCertificateFile " +
               Quoted(site->certificateFile) + "\n    SSLCertificateKeyFile " +
               Quoted(site->keyFile) + "\n</VirtualHost>\n";
    }
    return out;
}

int ReadHttpsPort(std::string_view httpdConf) {
    for (const std::string& line : SplitTextLines(httpdConf)) {
        const std::vector<std::string_view> words = Words(line);
        // "Define" matches without case, the variable name only exactly.
        if (words.size() < 2 || !EqualsNoCase(words[0], "Define") || words[1] != kHttpsPortVariable)
            continue;
        // The first matching line decides. Example: "Define HALVEX_HTTPS_PORT 84x3" stops parsing
        // at 'x' and gives -1, not the default; "0" gives 0.
        if (words.size() != 3)
            return -1;
        int port = -1;
        const auto [end, ec] =
            std::from_chars(words[2].data(), words[2].data() + words[2].size(), port);
        if (ec != std::errc() || end != words[2].data() + words[2].size() || port < 0 ||
            port > 65535)
            return -1;
        return port;
    }
    return kDefaultHttpsPort;
}

bool MentionsHttpsConfig(std::string_view httpdConf) {
    for (const std::string& line : SplitTextLines(httpdConf)) {
        const std::vector<std::string_view> words = Words(line);
        // A substring match in any word, so "conf/https.conf" and a commented "#IncludeOptional
        // ..." both count.
        for (std::string_view word : words) {
            if (word.find(kHttpsConfigName) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

std::string WithHttpsInclude(std::string httpdConf, const std::string& httpsConfigPath) {
    // The appended block must start on a line of its own.
    if (!httpdConf.empty() && httpdConf.back() != '\n')
        httpdConf += '\n';
    httpdConf +=
        "\n# HTTPS for the local names (localhost, *.localhost, *.test) with certificates\n"
        "# of this user's local authority. 0 switches it off.\n";
    bool hasPortLine = false;
    // A commented port line starts with a '#' word and does not count, so a fresh port line is
    // then added.
    for (const std::string& line : SplitTextLines(httpdConf)) {
        const std::vector<std::string_view> words = Words(line);
        if (words.size() >= 2 && EqualsNoCase(words[0], "Define") && words[1] == kHttpsPortVariable)
            hasPortLine = true;
    }
    if (!hasPortLine)
        httpdConf += "Define " + std::string(kHttpsPortVariable) + " " +
                     std::to_string(kDefaultHttpsPort) + "\n";
    httpdConf += "IncludeOptional " + Quoted(httpsConfigPath) + "\n";
    return httpdConf;
}

} // namespace hvx

namespace hvx {

int HttpsPortServed(const std::string& installDir) {
    // installDir is joined without a separator, so it must end in "/".
    const std::string confDir = installDir + "Server/Apache/conf/";
    const std::optional<std::string> httpd = ReadFileBytes(confDir + "httpd.conf");
    const std::optional<std::string> https = ReadFileBytes(confDir + std::string(kHttpsConfigName));
    // If either file cannot be read, or httpd.conf does not name https.conf, the result is 0.
    if (!httpd || !https || !MentionsHttpsConfig(*httpd))
        return 0;
    const int port = ReadHttpsPort(*httpd);
    // ReadHttpsPort's -1 and 0 both give 0. A port changed in httpd.conf since https.conf was
    // written finds no matching Listen line and also reads as off.
    if (port <= 0 ||
        https->find("\nListen 127.0.0.1:" + std::to_string(port) + " https\n") == std::string::npos)
        return 0;
    return port;
}

std::string HttpsHomeAddress(const std::string& installDir) {
    const int port = HttpsPortServed(installDir);
    return port == 0 ? std::string() : "https://localhost:" + std::to_string(port) + "/";
}

} // namespace hvx

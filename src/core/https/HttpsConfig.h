#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// The HTTPS side of Apache: a second port, beside the HTTP port, on which every local site
// answers with a certificate of the local authority.

// The port HTTPS listens on when httpd.conf names none.
inline constexpr int kDefaultHttpsPort = 8443;
// The line of httpd.conf that sets it ("Define HALVEX_HTTPS_PORT 8443"; 0 switches HTTPS
// off).
inline constexpr std::string_view kHttpsPortVariable = "HALVEX_HTTPS_PORT";
// The file Apache includes for HTTPS, in Server/Apache/conf/.
inline constexpr std::string_view kHttpsConfigName = "https.conf";

// One site served over HTTPS: its host name (the first site also answers every name that
// no other site claims), the folder it serves and its certificate and key files.
struct HttpsSite {
    std::string hostName;
    std::string documentRoot;
    std::string certificateFile;
    std::string keyFile;
};

struct HttpsServerConfig {
    int port = kDefaultHttpsPort; // 0: HTTPS off
    // Apache's TLS session cache, a file of shared memory (in the logs folder).
    std::string sessionCacheFile;
    std::vector<HttpsSite> sites;
    // Why HTTPS is off (port 0, or no site could get a certificate): written into the file.
    std::string offReason;
};

// The text of https.conf: mod_ssl, the listener on the loopback address (the
// certificates are good for local names only), TLS 1.2 and 1.3 with forward-secret AEAD
// ciphers, and one virtual host per site. A site whose host name is not a local name, or
// whose paths hold a quote or a line break, is left out with a comment saying why. Without
// a port or without a usable site the file switches nothing on.
std::string BuildHttpsConfig(const HttpsServerConfig& config);

// Why `site` cannot be written into the configuration, or empty.
std::string HttpsSiteProblem(const HttpsSite& site);

// The HTTPS port of an httpd.conf text: the number of its "Define HALVEX_HTTPS_PORT N"
// line (the first uncommented one), kDefaultHttpsPort without one, -1 when that number is
// not a port (0 is: HTTPS off).
int ReadHttpsPort(std::string_view httpdConf);

// Whether the text of httpd.conf names https.conf anywhere, commented out included (a
// user who commented the line out does not want it back).
bool MentionsHttpsConfig(std::string_view httpdConf);

// httpd.conf with the HTTPS lines appended: the port line, unless one is there, and the
// include of `httpsConfigPath`. Nothing else of the text changes.
std::string WithHttpsInclude(std::string httpdConf, const std::string& httpsConfigPath);

} // namespace hvx

namespace hvx {

// The HTTPS address of the install directory `installDir` (ending in "/") as its Apache
// serves it, "https://localhost:8443/", or empty when the last start of Apache left HTTPS
// off (https.conf has no listener) or httpd.conf does not include it.
std::string HttpsHomeAddress(const std::string& installDir);
// The port of that address, or 0 when HTTPS is off.
int HttpsPortServed(const std::string& installDir);

} // namespace hvx

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hvx::adapter {

// A site of the install directory: its host name and the folder it serves.
struct LocalSite {
    std::string hostName;
    std::string documentRoot;
};

// The sites of an install directory besides localhost, as NAME.localhost with the folder
// each serves: the sites of htdocs/ as the HTTP side has them, in the order of their names.
std::vector<LocalSite> SiteFolders(const std::string& installDir);

// Makes HTTPS ready before Apache starts (or restarts gracefully, `restart`): the user's
// local authority (made on first use), a certificate for localhost and 127.0.0.1 and one
// per site, each made again when near its end, and Server/Apache/conf/https.conf for them;
// an httpd.conf that does not name https.conf yet gets the lines that include it. A start
// that finds the same files as the last check, which found them all serving, and none of
// them due yet, opens none of them. HTTPS never keeps HTTP from starting: whatever goes
// wrong leaves https.conf switching nothing on, with the reason in the file and in
// Apache's error log.
void PrepareHttps(const std::string& apacheDir, const std::string& httpdConf, bool restart);

// Seconds until the first certificate that the https.conf beside `httpdConf` serves enters
// its renewal window (negative: one is in it); nothing while HTTPS is off.
std::optional<std::int64_t> SecondsUntilNextRenewal(const std::string& apacheDir,
                                                    const std::string& httpdConf);

} // namespace hvx::adapter

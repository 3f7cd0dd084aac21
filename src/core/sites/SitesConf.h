#pragma once

#include "core/sites/SiteList.h"

#include <string>

namespace hvx {

// The sites' Apache configuration: its own file beside httpd.conf, included from it once.
inline constexpr const char* kSitesConfFormat = "%sServer/Apache/conf/sites.conf";

// "<install>/Server/Apache/conf/sites.conf"
std::string SitesConfPath(const std::string& installDir);

// The whole text of sites.conf for `list`: first a virtual host without a name of its own
// that keeps the main server's pages for 127.0.0.1, localhost and every other name, then
// one virtual host per site (ServerName NAME.localhost, DocumentRoot its document root) on
// the port httpd.conf defines as HALVEX_PORT. Sites whose folder cannot be written into a
// configuration line (a '"' or a line end in the path) are left out.
std::string SitesConfText(const SiteList& list);

// What EnsureSitesInclude did.
enum class SitesIncludeResult {
    Present, // httpd.conf names sites.conf already (in use or commented out: the user's choice)
    Added,   // the include line was appended
    Failed,  // httpd.conf could not be read or written: `error` says why
};

// Makes httpd.conf of `installDir` include sites.conf, for install directories made before
// sites existed: when no line of it names "sites.conf", one IncludeOptional line (and a
// comment) is appended; every other byte stays as it is. A line that names it, even
// commented out, leaves the file untouched.
SitesIncludeResult EnsureSitesInclude(const std::string& installDir, std::string& error);

} // namespace hvx

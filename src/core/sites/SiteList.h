#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// One site: a folder placed directly in htdocs/ (or a link there to a folder elsewhere),
// served as its own name-based virtual host at http://NAME.localhost:PORT/.
struct Site {
    std::string name;         // the host label, lower case ("shop")
    std::string folder;       // the folder as placed: "<install>/htdocs/Shop" (a link stays a link)
    std::string documentRoot; // what Apache serves: the folder, or its public/ or web/ subfolder
    bool operator==(const Site&) const = default;
};

// A folder of htdocs/ that is no site, and why (shown to the user once).
struct SkippedFolder {
    std::string entry; // its name in htdocs/
    std::string reason;
    bool operator==(const SkippedFolder&) const = default;
};

// The sites of one htdocs/ folder, sorted by name, and the folders that could not be sites.
struct SiteList {
    std::vector<Site> sites;
    std::vector<SkippedFolder> skipped;
    bool operator==(const SiteList&) const = default;
};

// A valid host label: 1 to 63 letters (a-z, A-Z), digits or '-', neither first nor last '-'.
bool IsSiteLabel(std::string_view name);

// The sites of `htdocsDir` (with or without a final "/"): every folder directly in it and
// every link there that leads to a folder. Hidden entries (".git") and plain files are not
// sites and are not reported; a folder whose name is no host label, a link that leads
// nowhere, and a second folder whose name differs from another's only in case are skipped
// with the reason. A missing htdocs/ gives no sites.
SiteList ScanSites(const std::string& htdocsDir);

// The subfolder a site's folder serves from: "public", else "web", else "" (the folder).
std::string SiteDocumentSubfolder(const std::string& folder);

// "shop.localhost"
std::string SiteHostName(const Site& site);
// "http://shop.localhost:8080/"; without ":PORT" when `port` is empty or "80".
std::string SiteAddress(const Site& site, std::string_view port);

// The port Apache of `installDir` listens on, from the Port line of its httpd.conf as the
// monitor reads it; empty when there is no usable one.
std::string SitesPort(const std::string& installDir);

// "NAME  ADDRESS  FOLDER" lines, one per site (each ending in "\n"), FOLDER being the folder
// Apache serves with links resolved.
std::string SiteListText(const SiteList& list, std::string_view port);

} // namespace hvx

/*
 * Finds the sites under the document folder and turns them into host names, addresses, a port and
 * a text listing. ScanSites reads the folder's entries into a map sorted by name and keeps folders
 * whose names are valid host labels. Each kept site gets a lower-case name and a document root,
 * which is a public or web subfolder when one exists; each rejected entry is recorded with a
 * reason. SitesPort reads the port from httpd.conf, and SiteListText joins each site's name,
 * address and resolved document root.
 */
#include "core/sites/SiteList.h"

#include "core/config/InstallLayout.h"
#include "core/servers/ApachePortRule.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace hvx {

namespace fs = std::filesystem;

namespace {

bool IsLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec); // follows links
}

} // namespace

bool IsSiteLabel(std::string_view name) {
    // A name is one DNS label of 1 to 63 letters, digits or hyphens, not starting or ending with a
    // hyphen; e.g. my-site passes, -x and a_b fail.
    if (name.empty() || name.size() > 63 || name.front() == '-' || name.back() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), IsLabelCharacter);
}

std::string SiteDocumentSubfolder(const std::string& folder) {
    // public wins over web when both exist; with neither, the site folder itself is the root.
    for (const char* sub : {"public", "web"}) {
        if (IsFolder(fs::path(folder) / sub))
            return sub;
    }
    return {};
}

SiteList ScanSites(const std::string& htdocsDir) {
    SiteList list;
    std::string base = htdocsDir;
    // Trailing slashes are cut so joined paths get one separator; a lone "/" is kept.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // Sorted by the entry's name, so the same folders always give the same list (and the
    // same configuration text).
    std::map<std::string, fs::directory_entry> entries;
    std::error_code ec;
    // An error opening or stepping through the folder ends the scan with the entries read so far;
    // a missing folder gives an empty list.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
        entries.emplace(it->path().filename().string(), *it);

    std::map<std::string, std::string> taken; // lower-case name -> the entry that has it
    for (const auto& [entry, dirEntry] : entries) {
        // Entries starting with '.' are skipped without a note.
        if (entry.empty() || entry[0] == '.')
            continue;
        std::error_code statError;
        const bool isLink = dirEntry.is_symlink(statError);
        const bool isFolder = IsFolder(dirEntry.path());
        if (!isFolder) {
            std::error_code linkError;
            // Only a broken link is reported; a plain file or a link to a file is skipped
            // silently.
            if (isLink && !fs::exists(dirEntry.path(), linkError))
                list.skipped.push_back({entry, "it is a link to something that does not exist"});
            continue; // a plain file, or a link to one: no site
        }
        if (!IsSiteLabel(entry)) {
            list.skipped.push_back(
                {entry, "its name is no valid host name (only letters, digits and '-', at most "
                        "63, not starting or ending with '-')"});
            continue;
        }
        const std::string name = Lower(entry);
        // Names are compared lower-cased, and the map's byte order puts upper case first. So of
        // Blog and blog, Blog keeps the name, and blog is skipped with a note naming Blog.
        if (const auto other = taken.find(name); other != taken.end()) {
            list.skipped.push_back({entry, "the folder " + other->second +
                                               " has the same address (" + name + ".localhost)"});
            continue;
        }
        taken.emplace(name, entry);
        Site site;
        site.name = name;
        site.folder = base + "/" + entry;
        const std::string sub = SiteDocumentSubfolder(site.folder);
        site.documentRoot = sub.empty() ? site.folder : site.folder + "/" + sub;
        list.sites.push_back(std::move(site));
    }
    // Sorted again by lower-case name, since the map put upper-case entries first; e.g. Zeta,
    // alpha becomes alpha, zeta.
    std::sort(list.sites.begin(), list.sites.end(),
              [](const Site& a, const Site& b) { return a.name < b.name; });
    return list;
}

std::string SiteHostName(const Site& site) {
    return site.name + ".localhost";
}

std::string SiteAddress(const Site& site, std::string_view port) {
    std::string address = "http://" + SiteHostName(site);
    // An empty port or port 80 leaves the address without a port; e.g. 8080 appends :8080 before
    // the final slash.
    if (!port.empty() && port != "80")
        address += ":" + std::string(port);
    return address + "/";
}

std::string SitesPort(const std::string& installDir) {
    std::ifstream conf(FormatPath(fmt::kHttpdConf, installDir));
    if (!conf.is_open())
        return {};
    // With -1 as the default, -1 marks that no port was read; the file is then scanned again for
    // the Define line.
    const int port = ReadApachePort(conf, -1);
    if (port == -1) {
        // Without a Port line Apache listens on the default its "Define HALVEX_PORT" gives.
        conf.clear();
        conf.seekg(0);
        std::string line;
        while (std::getline(conf, line)) {
            constexpr std::string_view kDefine = "Define HALVEX_PORT ";
            const std::size_t at = line.find_first_not_of(" \t");
            if (at != std::string::npos && line.compare(at, kDefine.size(), kDefine) == 0) {
                std::string value = line.substr(at + kDefine.size());
                while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                    value.pop_back();
                // Only 1 to 5 digits are taken, returned as written.
                if (!value.empty() && value.size() <= 5 &&
                    value.find_first_not_of("0123456789") == std::string::npos)
                    return value;
            }
        }
        return {};
    }
    // A port outside 1 to 65535 gives empty, like no port at all, so addresses carry none.
    if (port < 1 || port > 65535)
        return {};
    return std::to_string(port);
}

std::string SiteListText(const SiteList& list, std::string_view port) {
    std::string text;
    for (const Site& site : list.sites) {
        std::error_code ec;
        // The canonical path resolves links in the document root; when that fails, the stored path
        // is shown.
        const fs::path real = fs::canonical(site.documentRoot, ec);
        text += site.name + "  " + SiteAddress(site, port) + "  " +
                (ec ? site.documentRoot : real.string()) + "\n";
    }
    return text;
}

} // namespace hvx

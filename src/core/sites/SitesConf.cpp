/*
 * Builds the text of sites.conf from a scanned SiteList and makes httpd.conf pull that file in.
 * SitesConfText starts with a catch-all virtual host, then appends one block per site whose label
 * is valid and whose document root can be quoted; every block listens on ${HALVEX_PORT}, which
 * httpd.conf defines. EnsureSitesInclude reads httpd.conf, leaves it alone when "sites.conf"
 * appears anywhere in it, and otherwise appends an IncludeOptional line.
 */
#include "core/sites/SitesConf.h"

#include "core/common/TextFile.h"
#include "core/config/ConfigTemplates.h"
#include "core/config/InstallLayout.h"

namespace hvx {

namespace {

// A path as a quoted configuration word; false when it cannot be one.
bool QuotedPath(const std::string& path, std::string& out) {
    // A quote would end the word early and a line end would split the directive, so such a path is
    // refused rather than escaped: for example, a"b gives false.
    if (path.find_first_of("\"\r\n") != std::string::npos)
        return false;
    out = "\"" + path + "\"";
    return true;
}

} // namespace

std::string SitesConfPath(const std::string& installDir) {
    return FormatPath(kSitesConfFormat, installDir);
}

std::string SitesConfText(const SiteList& list) {
    std::string text =
        "# Sites: one name-based virtual host per folder of htdocs/, written by the Halvex 5\n"
        "# monitor whenever a folder there appears, goes or is renamed. Edits made here are\n"
        "# replaced: the folders are the settings. A folder NAME is served at\n"
        "# http://NAME.localhost:PORT/ from its public/ or web/ subfolder when it has one.\n"
        "\n"
        "# The first virtual host answers every name without a site of its own (127.0.0.1,\n"
        "# localhost, a dynamic-DNS name) with the main server's pages, as before.\n"
        "<VirtualHost *:${HALVEX_PORT}>\n"
        "    ServerAlias localhost\n"
        "</VirtualHost>\n";
    for (const Site& site : list.sites) {
        std::string root;
        // A bad label or an unquotable root drops only that site; the other sites are still
        // written.
        if (!IsSiteLabel(site.name) || !QuotedPath(site.documentRoot, root))
            continue;
        text += "\n# Site " + site.name + "\n";
        text += "<VirtualHost *:${HALVEX_PORT}>\n";
        text += "    ServerName " + SiteHostName(site) + "\n";
        text += "    DocumentRoot " + root + "\n";
        text += "</VirtualHost>\n";
    }
    return text;
}

SitesIncludeResult EnsureSitesInclude(const std::string& installDir, std::string& error) {
    const std::string httpd = FormatPath(fmt::kHttpdConf, installDir);
    const auto bytes = ReadFileBytes(httpd);
    if (!bytes) {
        error = httpd + " cannot be read";
        return SitesIncludeResult::Failed;
    }
    // A plain substring search, so a commented-out line such as "#Include conf/sites.conf" also
    // counts as present and the user's choice stands.
    if (bytes->find("sites.conf") != std::string::npos)
        return SitesIncludeResult::Present;
    std::string text = *bytes;
    // Without this, a last line with no line end would run into the appended comment.
    if (!text.empty() && text.back() != '\n')
        text += "\n";
    text += "# The sites, one per folder of htdocs/ (written by the monitor).\n";
    // IncludeOptional lets Apache start even before the monitor has written sites.conf.
    text +=
        "IncludeOptional \"" + TemplateDirText(installDir) + "/Server/Apache/conf/sites.conf\"\n";
    // ReplaceFileContents fills `error`, which the caller shows.
    if (!ReplaceFileContents(httpd, text, error))
        return SitesIncludeResult::Failed;
    return SitesIncludeResult::Added;
}

} // namespace hvx

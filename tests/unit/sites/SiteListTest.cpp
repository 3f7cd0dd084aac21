// The sites of an htdocs/ folder made of real folders, links and files, the sites.conf text
// written for them, the include line an older httpd.conf gets, and the tray's Sites
// submenu.
#include "TempDir.h"

#include "core/monitor/MonitorCommands.h"
#include "core/sites/SiteList.h"
#include "core/sites/SitesConf.h"
#include "core/sites/SitesMenu.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace hvx;
using hvx::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The site label check accepts ASCII letters and digits, with hyphens allowed only between them.
// It refuses an empty name, a space, an underscore, a dot, a two-byte non-ASCII letter, a newline,
// a quote and a ${...} reference. Upper case passes here, and clashes between names that differ
// only in case are handled by the scan.
TEST(SiteLabel, LettersDigitsAndInnerHyphensUpTo63) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"shop", true},    {"Shop", true},    {"my-shop2", true},        {"1shop", true},
        {"a", true},       {"", false},       {"my shop", false},        {"my_shop", false},
        {"-shop", false},  {"shop-", false},  {"shop.test", false},      {"caf\xc3\xa9", false},
        {"shop\n", false}, {"sh\"op", false}, {"${HALVEX_PORT}", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSiteLabel(c.name), c.valid) << c.name;
    // These two lines check both sides of the length limit: 63 characters pass and 64 fail.
    EXPECT_TRUE(IsSiteLabel(std::string(63, 'a')));
    EXPECT_FALSE(IsSiteLabel(std::string(64, 'a')));
}

// Each test gets a fresh TempDir. Htdocs() has no trailing slash, so paths below are built as
// Htdocs() + "/" + name, and Folder creates any missing parents, htdocs included.
class ScanSitesTest : public ::testing::Test {
protected:
    std::string Htdocs() const { return dir.Path() + "htdocs"; }
    void Folder(const std::string& name) { fs::create_directories(Htdocs() + "/" + name); }
    TempDir dir;
};

// Every kind of entry htdocs can hold is mixed here to check both halves of the result. sites
// holds only the usable folders, sorted by name, and skipped lists each refused folder with a
// reason that is not empty. The index.html file, the link to a file and the hidden .git folder
// appear in neither list.
TEST_F(ScanSitesTest, FoldersAndLinksToFoldersAreSitesEverythingElseIsNot) {
    Folder("shop");
    Folder("blog");
    dir.Write("htdocs/index.html", "home");
    Folder(".git");                                   // hidden: no site, not reported
    dir.Write("elsewhere/code/index.html", "linked"); // a folder outside htdocs/
    // A link to a folder counts as a folder. Of the two links below, only the dangling one is
    // reported, while the link to a file is passed over without a word.
    fs::create_directory_symlink(dir.Path() + "elsewhere/code", Htdocs() + "/linked");
    fs::create_symlink(dir.Path() + "elsewhere/code/index.html", Htdocs() + "/file-link");
    fs::create_directory_symlink(dir.Path() + "nowhere", Htdocs() + "/dangling");
    Folder("my shop");
    Folder("-dash");
    Folder("Blog"); // the same address as blog

    const SiteList list = ScanSites(Htdocs());
    std::vector<std::string> names;
    for (const Site& s : list.sites)
        names.push_back(s.name);
    // Site names are lower case, so the site blog here is the Blog folder. The list is in name
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"blog", "linked", "shop"}));
    ASSERT_EQ(list.sites.size(), 3u);
    // Both paths keep the link's own place under htdocs, not the resolved elsewhere/code target.
    EXPECT_EQ(list.sites[1].folder, Htdocs() + "/linked"); // the link, as placed
    EXPECT_EQ(list.sites[1].documentRoot, Htdocs() + "/linked");

    std::vector<std::string> skipped;
    for (const SkippedFolder& s : list.skipped) {
        skipped.push_back(s.entry);
        EXPECT_FALSE(s.reason.empty()) << s.entry;
    }
    // The skipped list is in byte order of the entry names too.
    EXPECT_EQ(skipped, (std::vector<std::string>{"-dash", "blog", "dangling", "my shop"}));
    // "Blog" comes first in byte order and keeps the name; "blog" is the one skipped.
    for (const SkippedFolder& s : list.skipped) {
        // The reason for a case clash names the folder that kept the address, and the reason for a
        // bad label mentions host names.
        if (s.entry == "blog") {
            EXPECT_NE(s.reason.find("Blog"), std::string::npos) << s.reason;
        }
        if (s.entry == "my shop") {
            EXPECT_NE(s.reason.find("host name"), std::string::npos) << s.reason;
        }
    }
}

// A site's document root is its public subfolder, else its web subfolder, else the folder itself,
// and public wins when both exist. Only a direct child folder counts, so src/public and a file
// named public do not.
TEST_F(ScanSitesTest, PublicOrWebSubfolderIsTheDocumentRoot) {
    struct Case {
        const char* site;
        std::vector<const char*> subfolders;
        const char* root; // below the site's folder; "" for the folder itself
    };
    const Case cases[] = {
        {"plain", {}, ""},
        {"laravel", {"public"}, "/public"},
        {"symfony", {"web"}, "/web"},
        {"both", {"web", "public"}, "/public"},
        {"nested", {"src/public"}, ""},
    };
    for (const Case& c : cases) {
        Folder(c.site);
        for (const char* sub : c.subfolders)
            Folder(std::string(c.site) + "/" + sub);
    }
    // A file named public is no document root.
    Folder("filepublic");
    dir.Write("htdocs/filepublic/public", "not a folder");

    // The trailing slash passed here must not double up: the expected paths are built with a
    // single "/".
    const SiteList list = ScanSites(Htdocs() + "/");
    for (const Case& c : cases) {
        const auto it = std::find_if(list.sites.begin(), list.sites.end(),
                                     [&](const Site& s) { return s.name == c.site; });
        ASSERT_NE(it, list.sites.end()) << c.site;
        // For example, laravel expects Htdocs() + "/laravel/public", and plain expects Htdocs() +
        // "/plain".
        EXPECT_EQ(it->documentRoot, Htdocs() + "/" + c.site + c.root) << c.site;
    }
    const auto file = std::find_if(list.sites.begin(), list.sites.end(),
                                   [](const Site& s) { return s.name == "filepublic"; });
    ASSERT_NE(file, list.sites.end());
    EXPECT_EQ(file->documentRoot, Htdocs() + "/filepublic");
}

// A missing htdocs folder is not an error: both lists come back empty.
TEST_F(ScanSitesTest, NoHtdocsGivesNoSites) {
    const SiteList list = ScanSites(dir.Path() + "missing");
    EXPECT_TRUE(list.sites.empty());
    EXPECT_TRUE(list.skipped.empty());
}

TEST(SiteAddress, PortIsLeftOutOnlyWhenItIsTheDefault) {
    const Site site{"shop", "/x/htdocs/shop", "/x/htdocs/shop"};
    EXPECT_EQ(SiteAddress(site, "8080"), "http://shop.localhost:8080/");
    EXPECT_EQ(SiteAddress(site, "80"), "http://shop.localhost/");
    EXPECT_EQ(SiteAddress(site, ""), "http://shop.localhost/");
}

// A Port line with digits wins, even inside another IfDefine: 8123 beats the Define's 8080.
// Failing that, the Define of HALVEX_PORT gives the port, and leading spaces are allowed. A Port
// that is not a number, a plain Listen, or a missing httpd.conf gives "".
TEST(SitesPort, PortLineElseTheDefineElseNothing) {
    struct Case {
        const char* httpd;
        const char* port;
    };
    const Case cases[] = {
        {"<IfDefine X>\nPort 8123\n</IfDefine>\n<IfDefine !HALVEX_PORT>\nDefine HALVEX_PORT "
         "8080\n</IfDefine>\n",
         "8123"},
        {"<IfDefine !HALVEX_PORT>\n    Define HALVEX_PORT 8181\n</IfDefine>\nListen "
         "${HALVEX_PORT}\n",
         "8181"},
        {"Port abc\n", ""},
        {"Listen 80\n", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own TempDir, so no httpd.conf carries over. SitesPort takes the
        // install folder and reads Server/Apache/conf/httpd.conf below it.
        TempDir dir;
        dir.Write("Server/Apache/conf/httpd.conf", c.httpd);
        EXPECT_EQ(SitesPort(dir.Path()), c.port) << c.httpd;
    }
    TempDir none;
    EXPECT_EQ(SitesPort(none.Path()), "");
}

TEST(SitesConfText, DefaultHostFirstThenOneHostPerSite) {
    SiteList list;
    list.sites = {{"blog", "/i/htdocs/blog", "/i/htdocs/blog"},
                  {"shop", "/i/htdocs/shop", "/i/htdocs/shop/public"},
                  {"quote", "/i/htdocs/quote", "/i/a\"b/quote"}};
    const std::string text = SitesConfText(list);
    // The first host has no name of its own: 127.0.0.1, localhost and any other name keep
    // the main server's pages.
    const auto first = text.find("<VirtualHost *:${HALVEX_PORT}>");
    ASSERT_NE(first, std::string::npos);
    // The first ServerName after the default host's opening is blog's, and a </VirtualHost> comes
    // before it. Together these show the default host closes with no ServerName inside.
    EXPECT_EQ(text.find("ServerName", first), text.find("ServerName blog.localhost"));
    EXPECT_LT(text.find("</VirtualHost>"), text.find("ServerName blog.localhost"));
    // ServerName and DocumentRoot sit on consecutive lines, indented four spaces, with the root in
    // double quotes. shop's root is its public subfolder.
    EXPECT_NE(text.find("ServerName shop.localhost\n    DocumentRoot \"/i/htdocs/shop/public\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DocumentRoot \"/i/htdocs/blog\""), std::string::npos);
    // A path that cannot stand in quotes is left out rather than break the file.
    EXPECT_EQ(text.find("quote"), std::string::npos) << text;
    EXPECT_EQ(text.find("Port"), std::string::npos); // the monitor's port rule never sees one
    EXPECT_EQ(SitesConfText(list), text);            // the same folders give the same bytes
}

// When httpd.conf lacks the line, one IncludeOptional line for sites.conf is appended. Any
// IncludeOptional line already there counts as present and leaves the file byte for byte as it
// was, even one that is commented out or points to another path.
TEST(SitesInclude, AddedOnceToAnHttpdConfWithoutItAndNeverOtherwise) {
    struct Case {
        const char* name;
        const char* before;
        bool added;
    };
    const std::string ending = "IncludeOptional \"";
    const Case cases[] = {
        {"older install", "Listen 8080\nInclude \"x/hosts.conf\"\n", true},
        {"no final line end", "Listen 8080", true},
        {"already there", "IncludeOptional \"/i/Server/Apache/conf/sites.conf\"\n", false},
        {"commented out by the user", "#IncludeOptional \"/i/conf/sites.conf\"\n", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("Server/Apache/conf/httpd.conf", c.before);
        std::string error;
        const SitesIncludeResult r = EnsureSitesInclude(dir.Path(), error);
        const std::string after = TempDir::Read(path);
        if (!c.added) {
            EXPECT_EQ(r, SitesIncludeResult::Present) << c.name;
            EXPECT_EQ(after, c.before) << c.name;
            continue;
        }
        EXPECT_EQ(r, SitesIncludeResult::Added) << c.name << error;
        // Every byte of the user's file stays; one include line follows.
        EXPECT_EQ(after.rfind(c.before, 0), 0u) << c.name;
        const std::string line =
            "IncludeOptional \"" + dir.Path() + "Server/Apache/conf/sites.conf\"\n";
        // The file must end with the include line: an absolute path to sites.conf in quotes, then
        // a newline.
        EXPECT_EQ(after.substr(after.size() - line.size()), line) << after;
        // And only once.
        EXPECT_EQ(EnsureSitesInclude(dir.Path(), error), SitesIncludeResult::Present);
        EXPECT_EQ(TempDir::Read(path), after);
    }
    TempDir empty;
    std::string error;
    // An install with no httpd.conf gives Failed and an error that names the file.
    EXPECT_EQ(EnsureSitesInclude(empty.Path(), error), SitesIncludeResult::Failed);
    EXPECT_NE(error.find("httpd.conf"), std::string::npos) << error;
}

// AddTo puts a Sites popup right after the MySQL console entry, taking the menu from 8 items to 9.
// It has one child per site in name order, and the bad name folder is left out.
TEST(SitesMenuModel, OneEntryPerSiteAfterThePageEntries) {
    TempDir dir;
    fs::create_directories(dir.Path() + "htdocs/shop");
    fs::create_directories(dir.Path() + "htdocs/blog");
    fs::create_directories(dir.Path() + "htdocs/bad name");
    MonitorMenu menu;
    // In this list, 0 stands for a separator; the rest are the tray's fixed commands.
    for (int command : {kCommandShowMonitor, 0, kCommandHomePage, kCommandAdminPage,
                        kCommandPhpMyAdmin, kCommandMysqlConsole, 0, kCommandExit}) {
        MonitorMenuItem item;
        item.command = command;
        item.kind = command == 0 ? MonitorMenuItem::Kind::Separator : MonitorMenuItem::Kind::Item;
        menu.items.push_back(item);
    }
    SitesMenu sites(dir.Path());
    sites.AddTo(menu, "8123");
    ASSERT_EQ(menu.items.size(), 9u);
    const MonitorMenuItem& popup = menu.items[6]; // right after the console entry
    EXPECT_EQ(popup.kind, MonitorMenuItem::Kind::Popup);
    EXPECT_EQ(popup.text, "Sites");
    ASSERT_EQ(popup.children.size(), 2u);
    EXPECT_EQ(popup.children[0].text, "blog.localhost");
    EXPECT_EQ(popup.children[1].text, "shop.localhost");
    // Each child's command maps back to its address, using the port that was given to AddTo.
    EXPECT_EQ(sites.AddressOf(popup.children[1].command), "http://shop.localhost:8123/");
    EXPECT_EQ(sites.AddressOf(popup.children[0].command), "http://blog.localhost:8123/");
    // Owns separates the Sites entries' ids from the tray's fixed commands, such as Exit.
    EXPECT_TRUE(SitesMenu::Owns(popup.children[0].command));
    EXPECT_FALSE(SitesMenu::Owns(kCommandExit));
    // An id past the entries of the menu last built opens nothing.
    EXPECT_EQ(sites.AddressOf(SitesMenu::kFirstCommand + 2), "");

    // Without sites: one entry that says how to make one and cannot be chosen.
    TempDir bare;
    MonitorMenu plain;
    SitesMenu none(bare.Path());
    // Starting from an empty menu, the Sites popup is the only item added.
    none.AddTo(plain, "8080");
    ASSERT_EQ(plain.items.size(), 1u);
    ASSERT_EQ(plain.items[0].children.size(), 1u);
    // The one child is disabled and its text mentions htdocs.
    EXPECT_FALSE(plain.items[0].children[0].enabled);
    EXPECT_NE(plain.items[0].children[0].text.find("htdocs"), std::string::npos);
}

} // namespace

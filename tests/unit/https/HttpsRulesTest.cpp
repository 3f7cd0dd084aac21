// The rules of HTTPS for local names: which names the local authority signs, the text of
// https.conf and of the lines added to httpd.conf, when a certificate is made again, and
// where Firefox keeps its profiles.
#include "core/https/FirefoxProfiles.h"
#include "core/https/HttpsConfig.h"
#include "core/https/LocalNames.h"
#include "core/https/SiteCertificatePolicy.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Substring test used by the checks on generated config text.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct NameCase {
    std::string name;
    bool local;
};

class LocalNameTable : public ::testing::TestWithParam<NameCase> {};

// The table accepts localhost in any case, its subdomains, names under .test, 127.x.x.x and ::1;
// it refuses look-alikes where localhost is not the last label, empty labels, hyphens at a label's
// edge, underscores, a trailing dot, wildcards, path pieces, spaces, a 64-character label,
// addresses outside 127, octets above 255 or with a leading zero, the wrong octet count and any
// other IPv6 address.
TEST_P(LocalNameTable, OnlyLocalNamesAreSigned) {
    EXPECT_EQ(IsLocalHostName(GetParam().name), GetParam().local) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocalNameTable,
    ::testing::Values(NameCase{"localhost", true}, NameCase{"LocalHost", true},
                      NameCase{"shop.localhost", true}, NameCase{"a.b.localhost", true},
                      NameCase{"my-shop.test", true}, NameCase{"127.0.0.1", true},
                      NameCase{"127.255.0.9", true}, NameCase{"::1", true},
                      // Everything that could be a name on the network is refused.
                      NameCase{"example.com", false}, NameCase{"localhost.com", false},
                      NameCase{"shop.localhost.evil.com", false}, NameCase{"test", false},
                      NameCase{"xlocalhost", false}, NameCase{"evil-localhost", false},
                      NameCase{".localhost", false}, NameCase{"shop..localhost", false},
                      NameCase{"-shop.localhost", false}, NameCase{"shop-.localhost", false},
                      NameCase{"sh_op.localhost", false}, NameCase{"shop.localhost.", false},
                      NameCase{"*.localhost", false}, NameCase{"../x.localhost", false},
                      NameCase{"sh op.localhost", false}, NameCase{"", false},
                      NameCase{std::string(64, 'a') + ".localhost", false},
                      NameCase{"128.0.0.1", false}, NameCase{"10.0.0.1", false},
                      NameCase{"127.0.0.256", false}, NameCase{"127.0.0", false},
                      NameCase{"127.0.0.01", false}, NameCase{"127.0.0.1.5", false},
                      NameCase{"::2", false}, NameCase{"0:0:0:0:0:0:0:1x", false}));

// Certificate and key paths follow from the host: Site("shop.localhost", ...) gives
// .../ssl/shop.localhost.pem and .../ssl/shop.localhost.key.
HttpsSite Site(const std::string& host, const std::string& root) {
    return {host, root, "/i/Server/Apache/conf/ssl/" + host + ".pem",
            "/i/Server/Apache/conf/ssl/" + host + ".key"};
}

TEST(HttpsConfig, ServesEverySiteOnTheLoopbackWithModernTls) {
    HttpsServerConfig config;
    config.port = 8443;
    config.sessionCacheFile = "/i/Server/Apache/logs/ssl_scache";
    config.sites = {Site("localhost", "/i/htdocs"), Site("shop.localhost", "/i/htdocs/shop")};
    // Two usable sites and port 8443, so one Listen line and two virtual hosts are expected.
    const std::string text = BuildHttpsConfig(config);

    EXPECT_TRUE(Contains(text, "LoadModule ssl_module /usr/lib/apache2/modules/mod_ssl.so"));
    EXPECT_TRUE(Contains(text, "\nListen 127.0.0.1:8443 https\n")) << text;
    EXPECT_TRUE(Contains(text, "\nSSLProtocol -all +TLSv1.2 +TLSv1.3\n")) << text;
    // Neither RC4 nor CBC may appear anywhere in the text.
    EXPECT_FALSE(Contains(text, "RC4"));
    EXPECT_FALSE(Contains(text, "CBC"));
    // The test expects the cache file inside shmcb: with a size of 512000 in parentheses.
    EXPECT_TRUE(
        Contains(text, "SSLSessionCache \"shmcb:/i/Server/Apache/logs/ssl_scache(512000)\""));
    // The first site is the default of the port and also answers 127.0.0.1.
    EXPECT_TRUE(Contains(text,
                         "<VirtualHost *:8443>\n    ServerName localhost\n"
                         "    ServerAlias 127.0.0.1\n    DocumentRoot \"/i/htdocs\"\n"
                         "    SSLEngine on\n"
                         "    SSLCertificateFile \"/i/Server/Apache/conf/ssl/localhost.pem\"\n"
                         "    SSLCertificateKeyFile \"/i/Server/Apache/conf/ssl/localhost.key\"\n"
                         "</VirtualHost>\n"))
        << text;
    EXPECT_TRUE(
        Contains(text, "    ServerName shop.localhost\n    DocumentRoot \"/i/htdocs/shop\"\n"))
        << text;
    // Virtual hosts are written in the order of config.sites.
    EXPECT_LT(text.find("ServerName localhost"), text.find("ServerName shop.localhost"));
    // Apache's own rule: the word for the HTTP port is never written here.
    EXPECT_FALSE(Contains(text, "Port "));
}

// Of six sites only ok.localhost is usable: one name is not local, three paths hold a quote, a
// line break or a ${...} variable, and one name carries line breaks with a Listen directive.
TEST(HttpsConfig, LeavesOutWhatItCannotServeAndSaysWhy) {
    HttpsServerConfig config;
    config.port = 9443;
    config.sessionCacheFile = "/i/logs/ssl_scache";
    config.sites = {Site("example.com", "/i/htdocs"),
                    Site("ok.localhost", "/i/htdocs/ok"),
                    Site("quote.localhost", "/i/htdocs/a\"b"),
                    Site("break.localhost", "/i/htdocs/a\nListen 80"),
                    Site("var.localhost", "/i/htdocs/${HOME}"),
                    Site("evil\nListen 80\n#", "/i/htdocs")};
    const std::string text = BuildHttpsConfig(config);
    EXPECT_TRUE(Contains(text, "# Left out: 'example.com' is not a local name")) << text;
    EXPECT_TRUE(Contains(text, "# Left out: a path of quote.localhost holds a quote")) << text;
    EXPECT_TRUE(Contains(text, "# Left out: a path of break.localhost")) << text;
    EXPECT_TRUE(Contains(text, "# Left out: a path of var.localhost")) << text;
    // Neither injected Listen 80 line reaches the output as a line of its own.
    EXPECT_FALSE(Contains(text, "\nListen 80"));
    // Line breaks in a refused name are expected to show as '?', so the reason stays on its one
    // comment line.
    EXPECT_TRUE(Contains(text, "# Left out: 'evil?Listen 80?#' is not a local name")) << text;
    EXPECT_FALSE(Contains(text, "ServerName example.com"));
    // The first usable site is the default one.
    EXPECT_TRUE(Contains(text, "ServerName ok.localhost\n    ServerAlias 127.0.0.1\n")) << text;
}

// Each case has one reason to be off: port 0, no sites, only a non-local site, or an offReason
// from the caller; the text must name that reason and hold no Listen, LoadModule or VirtualHost.
TEST(HttpsConfig, OffSwitchesNothingOn) {
    struct Case {
        int port;
        std::vector<HttpsSite> sites;
        std::string offReason;
        std::string said;
    };
    const std::vector<Case> cases = {
        {0, {Site("localhost", "/i/htdocs")}, "", "HTTPS is off: the port is 0"},
        {8443, {}, "", "HTTPS is off: no site has a certificate"},
        {8443, {Site("example.com", "/x")}, "", "HTTPS is off: no site has a certificate"},
        {8443,
         {Site("localhost", "/i/htdocs")},
         "port 8443 is in use",
         "HTTPS is off: port 8443 is in use"},
    };
    for (const Case& c : cases) {
        HttpsServerConfig config;
        config.port = c.port;
        config.sessionCacheFile = "/i/logs/ssl_scache";
        config.sites = c.sites;
        config.offReason = c.offReason;
        const std::string text = BuildHttpsConfig(config);
        EXPECT_TRUE(Contains(text, c.said)) << text;
        EXPECT_FALSE(Contains(text, "Listen")) << text;
        EXPECT_FALSE(Contains(text, "LoadModule")) << text;
        EXPECT_FALSE(Contains(text, "<VirtualHost")) << text;
    }
}

TEST(HttpsConfig, ReadsThePortLine) {
    // The cases fix the rules: no port line gives kDefaultHttpsPort; the word Define matches in
    // any case, with extra spaces, tabs and CR endings; commented lines are skipped; the first
    // line wins; 70000, non-digits, a missing value or two values give -1; a longer name such as
    // HALVEX_HTTPS_PORTS is not the port line.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Listen 80\n", kDefaultHttpsPort},
        {"Define HALVEX_HTTPS_PORT 9443\n", 9443},
        {"  define   HALVEX_HTTPS_PORT\t9443\r\n", 9443},
        {"Define HALVEX_HTTPS_PORT 0\n", 0},
        {"# Define HALVEX_HTTPS_PORT 1\nDefine HALVEX_HTTPS_PORT 2\n", 2},
        {"Define HALVEX_HTTPS_PORT 2\nDefine HALVEX_HTTPS_PORT 3\n", 2},
        {"Define HALVEX_HTTPS_PORT 70000\n", -1},
        {"Define HALVEX_HTTPS_PORT 84x3\n", -1},
        {"Define HALVEX_HTTPS_PORT\n", -1},
        {"Define HALVEX_HTTPS_PORT 1 2\n", -1},
        {"Define HALVEX_HTTPS_PORTS 1\n", kDefaultHttpsPort},
        {"Define HALVEX_HTTPS_PORT 5\r", 5},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(ReadHttpsPort(text), port) << text;
}

TEST(HttpsConfig, AddsItsLinesToAnHttpdConfOnlyOnceAndChangesNothingElse) {
    const std::string mine = "ServerRoot \"/i\"\n# my own comment\nListen 8080";
    ASSERT_FALSE(MentionsHttpsConfig(mine));
    const std::string added = WithHttpsInclude(mine, "/i/Server/Apache/conf/https.conf");
    // rfind at position 0 is a prefix test: the result must begin with the user's text plus a
    // newline, since that text had none at its end.
    EXPECT_EQ(added.rfind(mine + "\n", 0), 0u) << "the text before is kept byte for byte";
    EXPECT_TRUE(Contains(added, "\nDefine HALVEX_HTTPS_PORT 8443\n"));
    EXPECT_TRUE(Contains(added, "\nIncludeOptional \"/i/Server/Apache/conf/https.conf\"\n"));
    EXPECT_TRUE(MentionsHttpsConfig(added));
    EXPECT_EQ(ReadHttpsPort(added), 8443);
    // Lines starting with "Port " would also be read by the monitor's own port rule, so the added
    // lines must not contain one.
    EXPECT_FALSE(Contains(added, "Port ")) << "the monitor's port rule would read it";

    // A port line of the user's own stays the only one.
    const std::string withPort = "Define HALVEX_HTTPS_PORT 9000\n";
    // The text already holds a port line, so the added lines must not bring a second one.
    const std::string again = WithHttpsInclude(withPort, "/i/https.conf");
    EXPECT_EQ(ReadHttpsPort(again), 9000);
    // First and last occurrence at the same place means the name occurs exactly once.
    EXPECT_EQ(again.find("HALVEX_HTTPS_PORT"), again.rfind("HALVEX_HTTPS_PORT"));

    // A user who commented the include out keeps it that way.
    EXPECT_TRUE(MentionsHttpsConfig("#IncludeOptional \"/i/Server/Apache/conf/https.conf\"\n"));
}

TEST(SiteCertificatePolicy, SaysWhenACertificateIsMadeAgain) {
    // Fixed now and a day in seconds, so every moment below is an exact number.
    const std::int64_t now = 1'800'000'000;
    const std::int64_t day = 86400;
    // The certificate every case starts from: readable, issued by the authority, key matching,
    // valid since a day ago, 300 days left, two names; an empty reason means it is kept.
    CertificateFacts good;
    good.readable = true;
    good.issuedByAuthority = true;
    good.keyMatches = true;
    good.notBefore = now - day;
    good.notAfter = now + 300 * day;
    good.names = {"localhost", "127.0.0.1"};

    struct Case {
        std::string what;
        CertificateFacts facts;
        std::vector<std::string> names;
        std::string reason;
    };
    std::vector<Case> cases;
    // The asked names match in another order and case: "LOCALHOST" counts as "localhost".
    cases.push_back({"serves", good, {"127.0.0.1", "LOCALHOST"}, ""});
    auto changed = [&](auto change) {
        CertificateFacts f = good;
        change(f);
        return f;
    };
    cases.push_back({"missing", changed([](auto& f) { f.readable = false; }), good.names,
                     "no certificate yet"});
    cases.push_back({"another authority", changed([](auto& f) { f.issuedByAuthority = false; }),
                     good.names, "not issued by the current local authority"});
    cases.push_back({"key", changed([](auto& f) { f.keyMatches = false; }), good.names,
                     "its key file does not match"});
    // Asking for fewer names than the certificate holds also counts as "it names other hosts".
    cases.push_back({"names", good, {"localhost"}, "it names other hosts"});
    cases.push_back({"future", changed([&](auto& f) { f.notBefore = now + day; }), good.names,
                     "not valid yet"});
    // One day inside the renewal window asks for renewal, one day outside keeps the certificate;
    // the exact boundary day is not tested.
    cases.push_back({"near its end",
                     changed([&](auto& f) { f.notAfter = now + (kSiteRenewalDays - 1) * day; }),
                     good.names, "near its end"});
    cases.push_back({"just outside the window",
                     changed([&](auto& f) { f.notAfter = now + (kSiteRenewalDays + 1) * day; }),
                     good.names, ""});
    cases.push_back(
        {"expired", changed([&](auto& f) { f.notAfter = now - 1; }), good.names, "expired"});
    for (const Case& c : cases)
        EXPECT_EQ(SiteCertificateRenewalReason(c.facts, c.names, now), c.reason) << c.what;
    // A new certificate lives more than twice the renewal window, so it starts well outside that
    // window.
    EXPECT_GT(kSiteCertificateDays, 2 * kSiteRenewalDays);
}

TEST(FirefoxProfiles, ReadsProfilesIni) {
    // Sections out of order, CRLF endings, spaces around keys and values, a profile without Name,
    // a profile without Path, and Install and General sections that are not profiles.
    const std::string ini = "[Install4F96D1932A9F858E]\r\nDefault=abc.default-release\r\n\r\n"
                            "[Profile1]\nName=work\nIsRelative=0\nPath=/data/ff/work/\n\n"
                            "[Profile0]\n Name = default-release \nIsRelative=1\n"
                            "Path=abc.default-release\nDefault=1\n\n"
                            "[Profile2]\nIsRelative=1\nPath=Profiles/xyz.nameless\n"
                            "[Profile3]\nName=nopath\n"
                            "[General]\nStartWithLastProfile=1\nVersion=2\n";
    const std::vector<FirefoxProfile> profiles =
        ParseFirefoxProfiles(ini, "/home/u/.mozilla/firefox");
    // Profiles come in file order, Profile1, Profile0, Profile2; Profile3 has no Path and is
    // dropped.
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].name, "work");
    // An absolute path loses its trailing slash; relative paths are joined to the root folder
    // given above.
    EXPECT_EQ(profiles[0].folder, "/data/ff/work");
    EXPECT_EQ(profiles[1].name, "default-release");
    EXPECT_EQ(profiles[1].folder, "/home/u/.mozilla/firefox/abc.default-release");
    // Without a Name, the last part of the path names the profile.
    EXPECT_EQ(profiles[2].name, "xyz.nameless");
    EXPECT_EQ(profiles[2].folder, "/home/u/.mozilla/firefox/Profiles/xyz.nameless");
    EXPECT_TRUE(ParseFirefoxProfiles("", "/x").empty());
    EXPECT_EQ(FirefoxProfileRoots("/home/u").front(), "/home/u/.mozilla/firefox");
}

} // namespace
} // namespace hvx

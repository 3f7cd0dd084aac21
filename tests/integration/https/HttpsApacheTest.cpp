// Apache serves every site over HTTPS on its second port, with certificates of the local
// authority made at its start, TLS 1.2 and newer only, and the HTTP port as it was; a
// certificate near its end is made again at the start, and at a restart while the pages
// keep answering; HTTPS never keeps HTTP from starting.
#include "HeldPort.h"
#include "HttpsTestSupport.h"

#include "core/common/TextFile.h"
#include "core/https/HttpsConfig.h"
#include "core/https/SiteCertificatePolicy.h"
#include "core/sites/SitesMenu.h"
#include "platform/posix/OpenSslLocalAuthority.h"
#include "platform/posix/PosixProcesses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace hvx::test {
namespace {

using namespace std::chrono_literals;

class HttpsApache : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_site.Inst().Ok()) << m_site.Inst().Error(); }

    // A certificate for `names` good for only `days` (and `seconds`) more, in place of the
    // site's.
    void PlantShortCertificate(const std::vector<std::string>& names, const std::string& file,
                               int days = 5, long seconds = 0) {
        OpenSslLocalAuthority authority(m_site.AuthorityFolder());
        std::string error;
        ASSERT_TRUE(authority.Ensure(error)) << error;
        ASSERT_TRUE(authority.Issue(names, m_site.SslFile(file + ".pem"),
                                    m_site.SslFile(file + ".key"), days, error, seconds))
            << error;
    }

    HttpsInstall m_site;
};

TEST_F(HttpsApache, ServesEverySiteOverHttpsBesideHttp) {
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    const std::string ca = m_site.CaFile();

    const CommandRun shop = Curl(m_site.HttpsUrl("shop.localhost"), ca);
    EXPECT_EQ(shop.exitCode, 0) << shop.output << m_site.ErrorLog();
    EXPECT_EQ(shop.output, "shop page\n");
    for (const char* host : {"localhost", "127.0.0.1"}) {
        const CommandRun home = Curl(m_site.HttpsUrl(host), ca);
        EXPECT_EQ(home.exitCode, 0) << host << ": " << home.output;
        EXPECT_TRUE(Contains(home.output, "<h1>Halvex 5</h1>")) << host << ": " << home.output;
    }
    // The HTTP port is as it was.
    const CommandRun http = Curl(m_site.HttpUrl(), "");
    EXPECT_EQ(http.exitCode, 0) << http.output;
    EXPECT_TRUE(Contains(http.output, "<h1>Halvex 5</h1>"));
    const CommandRun httpShop = Curl(m_site.HttpUrl("/shop/"), "");
    EXPECT_EQ(httpShop.output, "shop page\n");

    // The administration page gives both addresses, over either.
    const std::string both =
        "<tr><th>Addresses</th><td>http://127.0.0.1:" + std::to_string(m_site.Inst().ApachePort()) +
        "/ and https://localhost:" + std::to_string(m_site.HttpsPort()) + "/</td></tr>";
    for (const std::string& admin :
         {m_site.HttpsUrl("localhost", "/halvex/"), m_site.HttpUrl("/halvex/")}) {
        const CommandRun page = Curl(admin, m_site.CaFile());
        EXPECT_TRUE(Contains(page.output, both)) << admin << ": " << page.output;
    }

    // Without the authority the certificate is not trusted (curl's code 60).
    const CommandRun untrusted = Curl(m_site.HttpsUrl("shop.localhost"), "");
    EXPECT_EQ(untrusted.exitCode, 60) << untrusted.output;

    // TLS 1.2 and 1.3 with forward-secret ciphers only: the server refuses older protocols
    // and CBC ciphers even to a client that offers them.
    const std::string port = std::to_string(m_site.HttpsPort());
    auto handshake = [&](const std::string& options) {
        return Shell("openssl s_client -connect 127.0.0.1:$1 -servername localhost " + options +
                         " </dev/null 2>&1",
                     {port});
    };
    const CommandRun tls13 = handshake("-tls1_3");
    EXPECT_TRUE(Contains(tls13.output, "New, TLSv1.3")) << tls13.output;
    const CommandRun tls12 = handshake("-tls1_2");
    EXPECT_TRUE(Contains(tls12.output, "New, TLSv1.2, Cipher is ECDHE-")) << tls12.output;
    const CommandRun tls11 = handshake("-tls1_1 -cipher DEFAULT@SECLEVEL=0");
    EXPECT_TRUE(Contains(tls11.output, "alert protocol version")) << tls11.output;
    const CommandRun cbc = handshake("-tls1_2 -cipher AES128-SHA");
    EXPECT_TRUE(Contains(cbc.output, "handshake failure")) << cbc.output;

    // A certificate per site, each key its owner's only; the address the status gives.
    for (const char* file : {"localhost.key", "shop.localhost.key"}) {
        struct stat st {};
        ASSERT_EQ(::stat(m_site.SslFile(file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 077, 0u) << file;
    }
    EXPECT_TRUE(Contains(PresentedCertificate(m_site.HttpsPort(), "shop.localhost"),
                         CertificateFileDates(m_site.SslFile("shop.localhost.pem"))));
    EXPECT_EQ(HttpsHomeAddress(m_site.Inst().Dir()), "https://localhost:" + port + "/");
}

// A folder made while Apache runs is a site over HTTPS after the reload the sites watcher
// runs, served from the same document root as over HTTP (its public/ subfolder), and the
// tray's Sites submenu offers its HTTPS address beside the HTTP one.
TEST_F(HttpsApache, AFolderMadeWhileApacheRunsIsASiteOverHttpsFromItsOwnDocumentRoot) {
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    std::filesystem::create_directories(m_site.Inst().Path("htdocs/blog/public"));
    std::ofstream(m_site.Inst().Path("htdocs/blog/index.html")) << "blog folder\n";
    std::ofstream(m_site.Inst().Path("htdocs/blog/public/index.html")) << "blog public\n";

    const CommandRun restart = m_site.RestartApache();
    ASSERT_EQ(restart.exitCode, 0) << restart.output << m_site.ErrorLog();
    CommandRun blog;
    EXPECT_TRUE(WaitFor(
        [&] {
            blog = Curl(m_site.HttpsUrl("blog.localhost"), m_site.CaFile());
            return blog.exitCode == 0;
        },
        std::chrono::seconds(30)))
        << blog.output << m_site.ErrorLog();
    EXPECT_EQ(blog.output, "blog public\n");

    SitesMenu sites(m_site.Inst().Dir());
    MonitorMenu menu;
    sites.AddTo(menu, std::to_string(m_site.Inst().ApachePort()));
    ASSERT_EQ(menu.items.size(), 1u);
    std::vector<std::string> texts;
    for (const MonitorMenuItem& item : menu.items[0].children)
        texts.push_back(item.text);
    // (halvex/ and myadmin/ of a fresh install directory are folders of htdocs/ too.)
    EXPECT_EQ(texts, (std::vector<std::string>{"blog.localhost", "blog.localhost (HTTPS)",
                                               "halvex.localhost", "halvex.localhost (HTTPS)",
                                               "myadmin.localhost", "myadmin.localhost (HTTPS)",
                                               "shop.localhost", "shop.localhost (HTTPS)", "",
                                               "Trust HTTPS in my browsers"}));
    const int blogHttps = menu.items[0].children[1].command;
    EXPECT_TRUE(sites.OwnsCommand(blogHttps));
    EXPECT_EQ(sites.AddressOf(blogHttps), m_site.HttpsUrl("blog.localhost"));
    EXPECT_EQ(sites.AddressOf(menu.items[0].children[0].command),
              "http://blog.localhost:" + std::to_string(m_site.Inst().ApachePort()) + "/");

    // The submenu's last entry runs the install directory's own trust program: this
    // process's throwaway home gets the authority into its NSS database. Root's run would
    // also change the system store: there it runs in a mount namespace of its own, on
    // copies of the store's folders.
    const TrayMenuAction trust = sites.ActionOf(SitesMenu::kTrustCommand);
    ASSERT_EQ(trust.kind, TrayMenuAction::Kind::RunProgram);
    std::vector<std::string> argv{"env", "HOME=" + m_site.Home()};
    if (::geteuid() == 0) {
        const std::string authorities = m_site.Scratch("system/ca-certificates");
        const std::string certs = m_site.Scratch("system/certs");
        std::filesystem::create_directories(authorities);
        std::filesystem::create_directories(certs);
        ASSERT_EQ(Shell("cp -a /etc/ssl/certs/. \"$1\"", {certs}).exitCode, 0);
        argv.insert(argv.begin(), {"unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                                   "mount --bind \"$1\" /usr/local/share/ca-certificates && "
                                   "mount --bind \"$2\" /etc/ssl/certs && shift 2 && exec \"$@\"",
                                   "sh", authorities, certs});
    }
    argv.insert(argv.end(), trust.program.begin(), trust.program.end());
    const ChildExit trusted = PosixProcesses().RunToEnd(argv, trust.timeoutMs);
    EXPECT_EQ(trusted.exitCode, 0) << trusted.output;
    EXPECT_TRUE(Contains(trusted.output, "Chromium/NSS: trusted")) << trusted.output;

    // With HTTPS switched off the submenu has the HTTP entries only.
    const std::string conf = m_site.Inst().Path("Server/Apache/conf/httpd.conf");
    std::string text = TempDir::Read(conf);
    const std::string line = "Define HALVEX_HTTPS_PORT " + std::to_string(m_site.HttpsPort());
    ASSERT_NE(text.find(line), std::string::npos) << text;
    text.replace(text.find(line), line.size(), "Define HALVEX_HTTPS_PORT 0");
    TempDir::WriteFile(conf, text);
    ASSERT_EQ(m_site.RestartApache().exitCode, 0) << m_site.ErrorLog();
    MonitorMenu plain;
    sites.AddTo(plain, std::to_string(m_site.Inst().ApachePort()));
    ASSERT_EQ(plain.items.size(), 1u);
    EXPECT_EQ(plain.items[0].children.size(), 4u);
    EXPECT_EQ(sites.AddressOf(blogHttps), "");
}

TEST_F(HttpsApache, ANearExpiryCertificateIsMadeAgainAtTheStart) {
    PlantShortCertificate({"localhost", "127.0.0.1"}, "localhost");
    PlantShortCertificate({"shop.localhost"}, "shop.localhost");
    const std::string planted = CertificateFileDates(m_site.SslFile("shop.localhost.pem"));
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();

    const std::string served = PresentedCertificate(m_site.HttpsPort(), "shop.localhost");
    EXPECT_FALSE(served.empty());
    EXPECT_NE(served, planted);
    EXPECT_EQ(served, CertificateFileDates(m_site.SslFile("shop.localhost.pem")));
    EXPECT_TRUE(Contains(m_site.ErrorLog(), "made the certificate of localhost (near its end)"))
        << m_site.ErrorLog();
    EXPECT_TRUE(
        Contains(m_site.ErrorLog(), "made the certificate of shop.localhost (near its end)"));
    EXPECT_EQ(Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile()).output, "shop page\n");
}

// A start that finds nothing to change (the same sites, certificates still good) leaves
// https.conf and the certificates as they were, not even replaced by the same text, and
// does not open them again: it does not even wait for another program that holds the local
// authority (as one that is making it does).
TEST_F(HttpsApache, AStartThatChangesNothingRewritesNothingAndOpensNoCertificate) {
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    m_site.StopApache();
    auto identity = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    };
    const std::vector<std::string> files{
        m_site.Inst().Path("Server/Apache/conf/https.conf"), m_site.SslFile("localhost.pem"),
        m_site.SslFile("localhost.key"), m_site.SslFile("shop.localhost.pem"),
        m_site.SslFile("shop.localhost.key")};
    std::vector<std::string> before;
    for (const std::string& file : files)
        before.push_back(identity(file));
    const std::string httpsConf = *ReadFileBytes(files[0]);

    const int lock = ::open((m_site.AuthorityFolder() + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const bool started = m_site.StartApache();
    ::close(lock);
    ASSERT_TRUE(started) << m_site.ErrorLog();
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(identity(files[i]), before[i]) << files[i];
    EXPECT_EQ(*ReadFileBytes(files[0]), httpsConf);
    EXPECT_EQ(Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile()).output, "shop page\n");
}

// A start that found every certificate serving lets the next start skip opening them while
// nothing changed; whatever changed in between is checked again at that next start: a
// certificate replaced, an authority made anew, a new site, a certificate whose renewal
// window began since, a certificate removed.
TEST_F(HttpsApache, WhatChangedBetweenTwoStartsIsCheckedAtTheSecond) {
    struct Change {
        std::string what;
        std::function<void()> apply;
        std::string logged; // the line the second start writes
        std::string host;   // served over HTTPS afterwards by a certificate of now
    };
    std::chrono::steady_clock::time_point planted;
    const std::vector<Change> changes{
        {"a certificate replaced by one near its end",
         [&] { PlantShortCertificate({"shop.localhost"}, "shop.localhost"); },
         "made the certificate of shop.localhost (near its end)", "shop.localhost"},
        {"the authority made anew", [&] { std::filesystem::remove_all(m_site.AuthorityFolder()); },
         "made the certificate of localhost (not issued by the current local authority)",
         "localhost"},
        {"a new site",
         [&] { std::filesystem::create_directories(m_site.Inst().Path("htdocs/blog")); },
         "made the certificate of blog.localhost (no certificate yet)", "blog.localhost"},
        {"a certificate removed",
         [&] { std::filesystem::remove(m_site.SslFile("shop.localhost.pem")); },
         "made the certificate of shop.localhost (no certificate yet)", "shop.localhost"},
        // Eight seconds short of its renewal window when planted: kept by the first start,
        // due at the second.
        {"a certificate whose renewal window began since",
         [&] { std::this_thread::sleep_until(planted + 9s); },
         "made the certificate of shop.localhost (near its end)", "shop.localhost"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (&change == &changes.back()) {
            planted = std::chrono::steady_clock::now();
            PlantShortCertificate({"shop.localhost"}, "shop.localhost", kSiteRenewalDays, 8);
        }
        ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
        ASSERT_EQ(Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile()).output, "shop page\n");
        ASSERT_EQ(PresentedCertificate(m_site.HttpsPort(), "shop.localhost"),
                  CertificateFileDates(m_site.SslFile("shop.localhost.pem")));
        m_site.StopApache();
        change.apply();
        const std::size_t logged = m_site.ErrorLog().size();

        ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
        const std::string log = m_site.ErrorLog().substr(logged);
        EXPECT_TRUE(Contains(log, change.logged)) << log;
        const CommandRun page = Curl(m_site.HttpsUrl(change.host), m_site.CaFile());
        EXPECT_EQ(page.exitCode, 0) << page.output << log;
        EXPECT_EQ(PresentedCertificate(m_site.HttpsPort(), change.host),
                  CertificateFileDates(m_site.SslFile(change.host + ".pem")));
        m_site.StopApache();
    }
}

TEST_F(HttpsApache, ARestartRenewsWhileThePageKeepsAnswering) {
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    // Apache serving a certificate near its end: planted, then taken up by Apache's own
    // graceful restart (without the program that would renew it).
    PlantShortCertificate({"shop.localhost"}, "shop.localhost");
    const std::string planted = CertificateFileDates(m_site.SslFile("shop.localhost.pem"));
    std::ifstream pidFile(m_site.Inst().Path("Server/Apache/logs/httpd.pid"));
    pid_t pid = 0;
    ASSERT_TRUE(pidFile >> pid);
    ASSERT_EQ(::kill(pid, SIGUSR1), 0);
    ASSERT_TRUE(WaitFor(
        [&] { return PresentedCertificate(m_site.HttpsPort(), "shop.localhost") == planted; },
        30s));

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::string lastFailure;
    std::thread reader([&] {
        while (!stop) {
            const CommandRun page = Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile());
            if (page.exitCode == 0 && page.output == "shop page\n") {
                ++answered;
            } else {
                ++failed;
                lastFailure = page.output;
            }
        }
    });
    ASSERT_TRUE(WaitFor([&] { return answered > 3; }, 30s));
    const CommandRun restart = m_site.RestartApache();
    const bool renewed = WaitFor(
        [&] {
            const std::string served = PresentedCertificate(m_site.HttpsPort(), "shop.localhost");
            return !served.empty() && served != planted;
        },
        30s);
    const int answeredAtRenewal = answered;
    WaitFor([&] { return answered > answeredAtRenewal + 3; }, 30s);
    stop = true;
    reader.join();

    EXPECT_EQ(restart.exitCode, 0) << restart.output;
    EXPECT_TRUE(renewed) << m_site.ErrorLog();
    EXPECT_EQ(PresentedCertificate(m_site.HttpsPort(), "shop.localhost"),
              CertificateFileDates(m_site.SslFile("shop.localhost.pem")));
    EXPECT_TRUE(
        Contains(m_site.ErrorLog(), "made the certificate of shop.localhost (near its end)"));
    EXPECT_EQ(failed, 0) << lastFailure;
    EXPECT_GT(answered, answeredAtRenewal);
}

TEST_F(HttpsApache, ACertificateThatNearsItsEndWhileApacheRunsIsRenewedAsItAnswers) {
    // Twenty seconds short of its renewal window at the start: kept then, due soon after.
    PlantShortCertificate({"shop.localhost"}, "shop.localhost", kSiteRenewalDays, 20);
    const std::string planted = CertificateFileDates(m_site.SslFile("shop.localhost.pem"));
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    ASSERT_EQ(PresentedCertificate(m_site.HttpsPort(), "shop.localhost"), planted)
        << "kept at the start";

    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    std::thread reader([&] {
        while (!stop) {
            const CommandRun page = Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile());
            (page.exitCode == 0 && page.output == "shop page\n" ? answered : failed)++;
            std::this_thread::sleep_for(100ms);
        }
    });
    const bool renewed = WaitFor(
        [&] {
            const std::string served = PresentedCertificate(m_site.HttpsPort(), "shop.localhost");
            return !served.empty() && served != planted;
        },
        90s, 500ms);
    stop = true;
    reader.join();

    EXPECT_TRUE(renewed) << m_site.ErrorLog();
    EXPECT_EQ(PresentedCertificate(m_site.HttpsPort(), "shop.localhost"),
              CertificateFileDates(m_site.SslFile("shop.localhost.pem")));
    EXPECT_TRUE(
        Contains(m_site.ErrorLog(), "made the certificate of shop.localhost (near its end)"))
        << m_site.ErrorLog();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(answered, 0);
}

TEST_F(HttpsApache, TheStatusGivesBothAddressesAndWhereTheAuthorityIsTrusted) {
    TempDir runtime("halvex-https-runtime");
    ::chmod(runtime.Path().c_str(), 0700);
    auto halvex = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"env", "XDG_RUNTIME_DIR=" + runtime.File(""),
                                      "HOME=" + m_site.Home(), m_site.Inst().Path("Halvex5")};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, 120000);
    };
    const std::string both =
        "apache: Running on http://127.0.0.1:" + std::to_string(m_site.Inst().ApachePort()) +
        "/ and https://localhost:" + std::to_string(m_site.HttpsPort()) + "/\n";
    const CommandRun start = halvex({"--start", "apache"});
    EXPECT_EQ(start.exitCode, 0) << start.output << m_site.ErrorLog();
    EXPECT_TRUE(Contains(start.output, both)) << start.output;
    const CommandRun status = halvex({"--status"});
    EXPECT_EQ(status.exitCode, 0) << status.output;
    EXPECT_TRUE(Contains(status.output, both)) << status.output;
    EXPECT_TRUE(Contains(status.output, "Chromium/NSS: no\n")) << status.output;
    EXPECT_EQ(Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile()).output, "shop page\n");
    EXPECT_EQ(halvex({"--stop", "apache"}).exitCode, 0);
}

TEST_F(HttpsApache, HttpsNeverKeepsHttpFromStarting) {
    HeldPort held(m_site.HttpsPort());
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    EXPECT_TRUE(Contains(m_site.ErrorLog(),
                         "HTTPS is off: port " + std::to_string(m_site.HttpsPort()) + " is in use"))
        << m_site.ErrorLog();
    EXPECT_EQ(Curl(m_site.HttpUrl("/shop/"), "").output, "shop page\n");
    EXPECT_EQ(HttpsHomeAddress(m_site.Inst().Dir()), "");
}

TEST_F(HttpsApache, ARestartOntoATakenPortLeavesHttpsOffAndApacheRunning) {
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    const int taken = TempInstallDir::FreePort(m_site.HttpsPort());
    HeldPort held(taken);
    const std::string conf = m_site.Inst().Path("Server/Apache/conf/httpd.conf");
    std::string text = *ReadFileBytes(conf);
    const std::string line = "Define HALVEX_HTTPS_PORT " + std::to_string(m_site.HttpsPort());
    ASSERT_NE(text.find(line), std::string::npos);
    text.replace(text.find(line), line.size(), "Define HALVEX_HTTPS_PORT " + std::to_string(taken));
    std::ofstream(conf, std::ios::binary | std::ios::trunc) << text;

    const CommandRun restart = m_site.RestartApache();
    EXPECT_EQ(restart.exitCode, 0) << restart.output;
    EXPECT_TRUE(
        Contains(m_site.ErrorLog(), "HTTPS is off: port " + std::to_string(taken) + " is in use"))
        << m_site.ErrorLog();
    // Apache took the new configuration and still serves HTTP.
    EXPECT_TRUE(WaitFor(
        [&] { return Curl(m_site.HttpsUrl("localhost"), m_site.CaFile()).exitCode != 0; }, 30s));
    EXPECT_EQ(Curl(m_site.HttpUrl("/shop/"), "").output, "shop page\n");
    EXPECT_EQ(HttpsHomeAddress(m_site.Inst().Dir()), "");
}

TEST_F(HttpsApache, AnHttpdConfWithoutTheHttpsLinesGetsThemOnceAndKeepsTheRest) {
    // An httpd.conf of an install directory made before HTTPS, edited by its user.
    const std::string conf = m_site.Inst().Path("Server/Apache/conf/httpd.conf");
    std::string text = *ReadFileBytes(conf);
    const std::size_t https = text.find("\n# HTTPS for the local names");
    ASSERT_NE(https, std::string::npos);
    text = text.substr(0, https + 1) + "# my own line\nDefine HALVEX_HTTPS_PORT " +
           std::to_string(m_site.HttpsPort()) + "\n";
    std::ofstream(conf, std::ios::binary | std::ios::trunc) << text;
    ::chmod(conf.c_str(), 0640);

    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    const std::string after = *ReadFileBytes(conf);
    EXPECT_EQ(after.rfind(text, 0), 0u) << "the user's text stays as it was";
    EXPECT_TRUE(Contains(after.substr(text.size()), "IncludeOptional \"" +
                                                        m_site.Inst().Path("Server/Apache/conf/") +
                                                        "https.conf\"\n"))
        << after.substr(text.size());
    EXPECT_FALSE(Contains(after.substr(text.size()), "Define HALVEX_HTTPS_PORT"))
        << "the user's own port line stays the only one";
    struct stat st {};
    ASSERT_EQ(::stat(conf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile()).output, "shop page\n");

    m_site.StopApache();
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    EXPECT_EQ(*ReadFileBytes(conf), after) << "added once only";
}

} // namespace
} // namespace hvx::test

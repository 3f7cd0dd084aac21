// Trust in one action, seen by a real browser: Debian's headless Chromium, with a
// throwaway home (its NSS database ~/.pki/nssdb) and profile, refuses the shop's page
// before `Halvex5 --trust`, shows it after, and refuses it again after `--trust --remove`.
// A Firefox profile gets the authority too, and `--status` says where it is trusted. Run
// as root, the system store is changed too: in a mount namespace of the test's own, on
// copies of its folders, so the machine's store stays as it is.
#include "HttpsTestSupport.h"

#include "core/common/TextFile.h"
#include "platform/posix/OpenSslLocalAuthority.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace hvx::test {
namespace {

using namespace std::chrono_literals;

class BrowserTrust : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_site.Inst().Ok()) << m_site.Inst().Error();
        // A Firefox profile as Firefox leaves it (its database made by Firefox's library).
        const std::string firefox = m_site.Home() + "/.mozilla/firefox";
        std::filesystem::create_directories(firefox + "/abcd1234.default-release");
        std::ofstream(firefox + "/profiles.ini")
            << "[Install4F96D1932A9F858E]\nDefault=abcd1234.default-release\nLocked=1\n\n"
               "[Profile0]\nName=default-release\nIsRelative=1\n"
               "Path=abcd1234.default-release\nDefault=1\n\n"
               "[General]\nStartWithLastProfile=1\nVersion=2\n";
        ASSERT_EQ(RunCommand({"certutil", "-N", "-d",
                              "sql:" + firefox + "/abcd1234.default-release", "--empty-password"},
                             30000)
                      .exitCode,
                  0);
        if (::geteuid() == 0) {
            // The system store's folders, copied for the namespace.
            m_systemAuthorities = m_site.Scratch("system/ca-certificates");
            m_systemCerts = m_site.Scratch("system/certs");
            std::filesystem::create_directories(m_systemAuthorities);
            std::filesystem::create_directories(m_systemCerts);
            ASSERT_EQ(Shell("cp -a /etc/ssl/certs/. \"$1\"", {m_systemCerts}).exitCode, 0);
        }
    }

    // Halvex5 of the install directory with the throwaway home; as root inside a mount
    // namespace where the system store's folders are the copies.
    CommandRun Halvex(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"env", "HOME=" + m_site.Home()};
        if (::geteuid() == 0)
            argv.insert(argv.begin(),
                        {"unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                         "mount --bind \"$1\" /usr/local/share/ca-certificates && "
                         "mount --bind \"$2\" /etc/ssl/certs && shift 2 && exec \"$@\"",
                         "sh", m_systemAuthorities, m_systemCerts});
        argv.push_back(m_site.Inst().Path("Halvex5"));
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, 120000);
    }

    struct Page {
        std::string dom;
        std::string log;
    };
    // The shop's page as headless Chromium shows it, with a profile of its own each time.
    Page Chromium() {
        const std::string profile = m_site.Scratch("chromium-" + std::to_string(++m_runs));
        const CommandRun run = RunCommand(
            {"env", "HOME=" + m_site.Home(), "chromium", "--headless=new", "--no-sandbox",
             "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile, "--timeout=20000",
             "--dump-dom", m_site.HttpsUrl("shop.localhost")},
            90000);
        return {run.output, run.output};
    }

    HttpsInstall m_site;
    std::string m_systemAuthorities;
    std::string m_systemCerts;
    int m_runs = 0;
};

TEST_F(BrowserTrust, ChromiumShowsThePageOnlyWhileTheAuthorityIsTrusted) {
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    ASSERT_EQ(Curl(m_site.HttpsUrl("shop.localhost"), m_site.CaFile()).output, "shop page\n");

    const Page before = Chromium();
    EXPECT_FALSE(Contains(before.dom, "shop page")) << before.dom;
    EXPECT_TRUE(Contains(before.log, "ERR_CERT_AUTHORITY_INVALID")) << before.log;

    const CommandRun trust = Halvex({"--trust"});
    EXPECT_EQ(trust.exitCode, 0) << trust.output;
    EXPECT_TRUE(Contains(trust.output, "Chromium/NSS: trusted\n")) << trust.output;
    EXPECT_TRUE(Contains(trust.output, "Firefox profile default-release: trusted\n"))
        << trust.output;
    const Page after = Chromium();
    EXPECT_TRUE(Contains(after.dom, "<body>shop page\n</body>")) << after.dom;
    EXPECT_FALSE(Contains(after.log, "ERR_CERT")) << after.log;

    // Trusted twice is trusted once.
    EXPECT_EQ(Halvex({"--trust"}).exitCode, 0);
    const CommandRun list =
        RunCommand({"certutil", "-L", "-d",
                    "sql:" + m_site.Home() + "/.mozilla/firefox/abcd1234.default-release"},
                   30000);
    EXPECT_TRUE(Contains(list.output, "Halvex 5 local authority")) << list.output;
    EXPECT_TRUE(Contains(list.output, "C,,")) << list.output;

    // No monitor runs (exit 3); the trust is told all the same.
    const CommandRun status = Halvex({"--status"});
    EXPECT_EQ(status.exitCode, 3) << status.output;
    EXPECT_TRUE(Contains(status.output, "Chromium/NSS: yes\n")) << status.output;
    EXPECT_TRUE(Contains(status.output, "Firefox profile default-release: yes\n")) << status.output;

    if (::geteuid() == 0) {
        EXPECT_TRUE(Contains(trust.output, "system store: trusted\n")) << trust.output;
        EXPECT_TRUE(Contains(status.output, "system store: yes\n")) << status.output;
        // Its file, and nothing else, in the system's folder.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_systemAuthorities))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"halvex5-local-authority.crt"});
        // The system's bundle carries it now: curl without a CA file of its own trusts it
        // there.
        const CommandRun system =
            Curl(m_site.HttpsUrl("shop.localhost"), "",
                 {"--capath", m_systemCerts, "--cacert", m_systemCerts + "/ca-certificates.crt"});
        EXPECT_EQ(system.output, "shop page\n");
    }

    const CommandRun removed = Halvex({"--trust", "--remove"});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_TRUE(Contains(removed.output, "Chromium/NSS: removed\n")) << removed.output;
    EXPECT_TRUE(Contains(removed.output, "Firefox profile default-release: removed\n"))
        << removed.output;
    const Page again = Chromium();
    EXPECT_FALSE(Contains(again.dom, "shop page")) << again.dom;
    EXPECT_TRUE(Contains(again.log, "ERR_CERT_AUTHORITY_INVALID")) << again.log;
    const CommandRun statusAfter = Halvex({"--status"});
    EXPECT_TRUE(Contains(statusAfter.output, "Chromium/NSS: no\n")) << statusAfter.output;
    EXPECT_TRUE(Contains(statusAfter.output, "Firefox profile default-release: no\n"))
        << statusAfter.output;
    if (::geteuid() == 0) {
        EXPECT_TRUE(Contains(removed.output, "system store: removed\n")) << removed.output;
        EXPECT_FALSE(Contains(*ReadFileBytes(m_systemCerts + "/ca-certificates.crt"),
                              ReadFileBytes(m_site.CaFile())->substr(28, 64)));
    }
}

// The point of the name constraints, seen by the browser: with the authority trusted, a
// certificate for a name on the network signed with its key (as by a thief of the key) is
// refused, while one for a .test name is taken.
TEST_F(BrowserTrust, EvenATrustedAuthoritysKeyCannotStandInForASiteOnTheNetwork) {
    ASSERT_EQ(Halvex({"--trust"}).exitCode, 0);
    OpenSslLocalAuthority authority(m_site.AuthorityFolder());
    std::string error;
    ASSERT_TRUE(authority.Ensure(error)) << error;
    ASSERT_TRUE(authority.Issue({"shop.test"}, m_site.Scratch("test.pem"),
                                m_site.Scratch("test.key"), 30, error))
        << error;
    const CommandRun signedByThief = Shell(
        "set -e; cd \"$1\"; "
        "openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout bank.key "
        "-subj /CN=bank.example.com -out bank.csr 2>/dev/null; "
        "printf '[e]\\nsubjectAltName=DNS:bank.example.com\\n' > bank.cnf; "
        "openssl x509 -req -in bank.csr -CA \"$2\" -CAkey \"$3\" -days 30 -extfile bank.cnf "
        "-extensions e -out bank.pem 2>&1",
        {m_site.Scratch(""), authority.CertificateFile(), authority.KeyFile()});
    ASSERT_EQ(signedByThief.exitCode, 0) << signedByThief.output;

    struct Case {
        std::string host;
        std::string file;
        bool shown;
    };
    for (const Case& c :
         {Case{"bank.example.com", "bank", false}, Case{"shop.test", "test", true}}) {
        const int port = TempInstallDir::FreePort();
        // openssl's own test server, serving the files of the scratch folder.
        ChildProcess server({"/bin/sh", "-c",
                             "cd \"$0\" && exec openssl s_server -accept 127.0.0.1:$1 -cert "
                             "\"$2\" -key \"$3\" -WWW -quiet",
                             m_site.Scratch(""), std::to_string(port),
                             m_site.Scratch(c.file + ".pem"), m_site.Scratch(c.file + ".key")},
                            {}, m_site.Scratch(c.file + ".server"));
        ASSERT_TRUE(WaitFor(
            [&] {
                return RunCommand(
                           {"bash", "-c", "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port)},
                           5000)
                           .exitCode == 0;
            },
            10s));
        std::ofstream(m_site.Scratch("index.html")) << "page of " << c.host << "\n";
        const CommandRun run = RunCommand(
            {"env", "HOME=" + m_site.Home(), "chromium", "--headless=new", "--no-sandbox",
             "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + m_site.Scratch("chromium-" + c.file),
             "--host-resolver-rules=MAP " + c.host + " 127.0.0.1", "--timeout=20000", "--dump-dom",
             "https://" + c.host + ":" + std::to_string(port) + "/index.html"},
            90000);
        EXPECT_EQ(Contains(run.output, "page of " + c.host), c.shown) << run.output;
        if (!c.shown) {
            // Chromium's verifier names a broken constraint an invalid certificate; openssl
            // says which rule it broke.
            EXPECT_TRUE(Contains(run.output, "net::ERR_CERT_INVALID")) << run.output;
            const CommandRun verify =
                RunCommand({"openssl", "verify", "-CAfile", authority.CertificateFile(),
                            m_site.Scratch(c.file + ".pem")},
                           10000);
            EXPECT_TRUE(Contains(verify.output, "permitted subtree violation")) << verify.output;
        }
    }
}

TEST_F(BrowserTrust, ANewSiteNeedsNoNewTrustStep) {
    // Trusted before the site exists: the authority is made by --trust on first use.
    const CommandRun trust = Halvex({"--trust"});
    ASSERT_EQ(trust.exitCode, 0) << trust.output;
    std::filesystem::create_directories(m_site.Inst().Path("htdocs/blog"));
    std::ofstream(m_site.Inst().Path("htdocs/blog/index.html")) << "blog page\n";
    ASSERT_TRUE(m_site.StartApache()) << m_site.ErrorLog();
    const CommandRun run = RunCommand(
        {"env", "HOME=" + m_site.Home(), "chromium", "--headless=new", "--no-sandbox",
         "--disable-gpu", "--no-first-run", "--user-data-dir=" + m_site.Scratch("chromium-blog"),
         "--timeout=20000", "--dump-dom", m_site.HttpsUrl("blog.localhost")},
        90000);
    EXPECT_TRUE(Contains(run.output, "<body>blog page\n</body>")) << run.output;
}

} // namespace
} // namespace hvx::test

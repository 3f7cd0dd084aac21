// The local authority with the real OpenSSL: made on first use with a key only its owner
// may read, bound by name constraints that `openssl verify` enforces, and issuing and
// renewing site certificates only when they need it.
#include "HttpsTestSupport.h"
#include "TempDir.h"
#include "UnprivilegedRun.h"

#include "core/common/TextFile.h"
#include "platform/posix/LocalAuthorityFolder.h"
#include "platform/posix/OpenSslLocalAuthority.h"
#include "platform/posix/UserHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx::test {
namespace {

// Gives the permission bits, including setuid, setgid and sticky through the 07777 mask, or -1
// when stat fails, so a missing file can never match an expected mode such as 0600.
int Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(LocalAuthority, IsMadeOnFirstUseWithAKeyOnlyItsOwnerMayRead) {
    TempDir tmp("halvex-ca");
    const std::string folder = tmp.File("data/halvex5/authority");
    OpenSslLocalAuthority authority(folder);
    std::string error;
    // Ensure makes the folder, its key and its certificate on this first call, so the modes
    // checked next are the ones it chose.
    ASSERT_TRUE(authority.Ensure(error)) << error;
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(Mode(authority.KeyFile()), 0600);
    EXPECT_EQ(Mode(authority.CertificateFile()), 0644);
    // rfind with position 0 only tries a match at the very start, so this passes exactly when the
    // name begins with the prefix.
    EXPECT_EQ(authority.Name().rfind("Halvex 5 local authority ", 0), 0u) << authority.Name();
    // The certificate's bytes are kept so the second Ensure below can be shown to reuse it rather
    // than make a new authority.
    const auto pem = ReadFileBytes(authority.CertificateFile());
    ASSERT_TRUE(pem);

    const std::string text =
        Shell("openssl x509 -noout -text -in \"$1\"", {authority.CertificateFile()}).output;
    // pathlen:0 lets the authority sign site certificates but no further authorities; a critical
    // name-constraints extension must be rejected by a verifier that cannot apply it.
    EXPECT_TRUE(Contains(text, "CA:TRUE, pathlen:0")) << text;
    EXPECT_TRUE(Contains(text, "X509v3 Name Constraints: critical")) << text;
    for (const char* permitted :
         {"DNS:localhost", "DNS:.localhost", "DNS:.test", "IP:127.0.0.0/255.0.0.0",
          "IP:0:0:0:0:0:0:0:1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF"})
        EXPECT_TRUE(Contains(text, permitted)) << permitted << "\n" << text;

    // The next program finds the same authority; a key opened up by hand is closed again.
    ASSERT_EQ(::chmod(authority.KeyFile().c_str(), 0644), 0);
    // A second object on the same folder stands for a later program: Ensure must keep the
    // certificate byte for byte and put the key, opened to 0644 above, back to 0600.
    OpenSslLocalAuthority again(folder);
    ASSERT_TRUE(again.Ensure(error)) << error;
    EXPECT_EQ(ReadFileBytes(again.CertificateFile()), pem);
    EXPECT_EQ(Mode(authority.KeyFile()), 0600);

    // Only root can run a command as uid 65534, so this part is skipped for other users.
    if (::geteuid() == 0) {
        // Another user may not read the key even where the folder lets them pass.
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(tmp.File("data").c_str(), 0755), 0);
        ASSERT_EQ(::chmod(tmp.File("data/halvex5").c_str(), 0755), 0);
        // cat runs as uid and gid 65534 with no supplementary groups, and its exit code and error
        // text are returned.
        const auto asNobody = [&](const std::string& file) {
            return RunCommand({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups", "cat", file},
                              10000);
        };
        const CommandRun key = asNobody(authority.KeyFile());
        EXPECT_NE(key.exitCode, 0);
        EXPECT_TRUE(Contains(key.output, "Permission denied")) << key.output;
        EXPECT_EQ(asNobody(authority.CertificateFile()).exitCode, 0);
    }
}

TEST(LocalAuthority, SaysWhyItCannotBeHad) {
    TempDir tmp("halvex-ca");
    tmp.Write("blocked", "a file where the folder should be");
    // The path runs under a regular file named 'blocked', so the authority folder cannot be made
    // there.
    OpenSslLocalAuthority blocked(tmp.File("blocked/authority"));
    std::string error;
    EXPECT_FALSE(blocked.Ensure(error));
    EXPECT_TRUE(Contains(error, "blocked")) << error;

    // A certificate without its key is not taken for an authority.
    tmp.Write("half/ca.pem", "not a certificate");
    ::chmod(tmp.File("half").c_str(), 0700);
    // The folder already holds a ca.pem that is not a certificate and no key, with the 0700 the
    // authority's own folder has.
    OpenSslLocalAuthority half(tmp.File("half"));
    error.clear();
    EXPECT_FALSE(half.Ensure(error));
    EXPECT_TRUE(Contains(error, "cannot read the authority's certificate")) << error;
}

// A certificate request for `alternatives`, signed with the authority's key by the openssl
// program, as a thief of the key would.
CommandRun SignWithTheKey(const TempDir& tmp, const OpenSslLocalAuthority& authority,
                          const std::string& alternatives) {
    // $1 is the scratch folder, $2 the authority's certificate, $3 its key, $4 the subjectAltName;
    // set -e stops at the first failed step, and only openssl verify's output, stderr included, is
    // shown. Signing with openssl x509 applies no name constraints, so verify is where they bite;
    // each call overwrites k.pem, r.pem, e.cnf and c.pem.
    return Shell("set -e; cd \"$1\"; "
                 "openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                 "-keyout k.pem -subj /CN=x -out r.pem 2>/dev/null; "
                 "printf '[e]\\nsubjectAltName=%s\\n' \"$4\" > e.cnf; "
                 "openssl x509 -req -in r.pem -CA \"$2\" -CAkey \"$3\" -days 30 -extfile e.cnf "
                 "-extensions e -out c.pem 2>/dev/null; "
                 "openssl verify -CAfile \"$2\" c.pem 2>&1",
                 {tmp.Path(), authority.CertificateFile(), authority.KeyFile(), alternatives});
}

TEST(LocalAuthority, EvenItsKeySignsNothingButLocalNames) {
    TempDir tmp("halvex-ca");
    OpenSslLocalAuthority authority(tmp.File("authority"));
    std::string error;
    ASSERT_TRUE(authority.Ensure(error)) << error;
    struct Case {
        std::string alternatives;
        bool verifies;
    };
    const std::vector<Case> cases = {
        {"DNS:example.com", false},
        {"DNS:localhost.example.com", false},
        {"DNS:shop.localhost,DNS:example.com", false},
        {"DNS:test.example", false},
        {"IP:10.0.0.1", false},
        {"IP:::2", false},
        {"DNS:localhost", true},
        {"DNS:shop.localhost", true},
        {"DNS:my-shop.test", true},
        {"IP:127.0.0.2", true},
        {"IP:::1", true},
    };
    for (const Case& c : cases) {
        const CommandRun run = SignWithTheKey(tmp, authority, c.alternatives);
        EXPECT_EQ(run.exitCode == 0, c.verifies) << c.alternatives << ": " << run.output;
        if (!c.verifies) {
            // A refused case must fail for its names, reported by openssl as a subtree violation,
            // not for some other reason.
            EXPECT_TRUE(Contains(run.output, "subtree violation"))
                << c.alternatives << ": " << run.output;
        }
    }

    // The program itself refuses to issue such a certificate at all.
    EXPECT_FALSE(
        authority.Issue({"example.com"}, tmp.File("ex.pem"), tmp.File("ex.key"), 30, error));
    EXPECT_TRUE(Contains(error, "'example.com' is not a local name")) << error;
    // Issue rejects the name before writing anything, so no key is left behind.
    EXPECT_FALSE(std::filesystem::exists(tmp.File("ex.key")));

    ASSERT_TRUE(authority.Issue({"shop.localhost"}, tmp.File("ssl/shop.pem"),
                                tmp.File("ssl/shop.key"), 397, error))
        << error;
    EXPECT_EQ(Mode(tmp.File("ssl/shop.key")), 0600);
    // -purpose sslserver also checks that the certificate's usage fits a TLS server.
    const CommandRun verify = RunCommand({"openssl", "verify", "-purpose", "sslserver", "-CAfile",
                                          authority.CertificateFile(), tmp.File("ssl/shop.pem")},
                                         10000);
    EXPECT_EQ(verify.exitCode, 0) << verify.output;
}

TEST(LocalAuthority, RenewsASiteCertificateOnlyWhenItNeedsIt) {
    TempDir tmp("halvex-ca");
    OpenSslLocalAuthority authority(tmp.File("authority"));
    std::string error;
    ASSERT_TRUE(authority.Ensure(error)) << error;
    const std::string cert = tmp.File("ssl/localhost.pem");
    const std::string key = tmp.File("ssl/localhost.key");
    const std::vector<std::string> names{"localhost", "127.0.0.1"};
    std::string renewed;

    // With no certificate file yet, EnsureSiteCertificate issues one and puts its reason in
    // renewed; a good certificate leaves renewed empty and the file untouched.
    ASSERT_TRUE(authority.EnsureSiteCertificate(names, cert, key, renewed, error)) << error;
    EXPECT_EQ(renewed, "no certificate yet");
    const auto first = ReadFileBytes(cert);
    ASSERT_TRUE(authority.EnsureSiteCertificate(names, cert, key, renewed, error)) << error;
    EXPECT_EQ(renewed, "");
    EXPECT_EQ(ReadFileBytes(cert), first) << "a good certificate stays";

    // Each case spoils the pair, then expects EnsureSiteCertificate to name the reason and repair
    // it; cases run in order on the same two files, each starting from the pair the case before
    // repaired.
    struct Case {
        std::string what;
        std::function<void()> spoil;
        std::string reason;
    };
    OpenSslLocalAuthority other(tmp.File("other"));
    ASSERT_TRUE(other.Ensure(error)) << error;
    const std::vector<Case> cases = {
        {"near its end", [&] { ASSERT_TRUE(authority.Issue(names, cert, key, 10, error)); },
         "near its end"},
        {"another authority's", [&] { ASSERT_TRUE(other.Issue(names, cert, key, 397, error)); },
         "not issued by the current local authority"},
        {"other names", [&] { ASSERT_TRUE(authority.Issue({"localhost"}, cert, key, 397, error)); },
         "it names other hosts"},
        {"a key of another certificate",
         [&] {
             // A second certificate from the same authority supplies a key that is then copied
             // over localhost.key, so the site certificate and its key no longer belong together.
             ASSERT_TRUE(authority.Issue(names, tmp.File("x.pem"), tmp.File("x.key"), 397, error));
             std::filesystem::copy_file(tmp.File("x.key"), key,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "its key file does not match"},
        {"garbage", [&] { tmp.Write("ssl/localhost.pem", "garbage"); }, "no certificate yet"},
    };
    for (const Case& c : cases) {
        c.spoil();
        ASSERT_TRUE(authority.EnsureSiteCertificate(names, cert, key, renewed, error))
            << c.what << ": " << error;
        EXPECT_EQ(renewed, c.reason) << c.what;
        const CertificateFacts facts = authority.Inspect(cert, key);
        EXPECT_TRUE(facts.issuedByAuthority && facts.keyMatches) << c.what;
        // More than 300 days, 25,920,000 seconds, must remain, so the repair gave a full-length
        // certificate and not the 10-day one from the first case.
        EXPECT_GT(facts.notAfter - std::time(nullptr), std::int64_t{300} * 86400) << c.what;
        // The names come back in the order asked: localhost, then 127.0.0.1.
        EXPECT_EQ(facts.names, names) << c.what;
    }
}

// The authority is looked for in the same home as the monitor's runtime folder. A HOME that
// does not exist (yet), is not this user's or is not a path falls back to the account's home
// for both, and is never made: an Apache started with such a HOME once made it, and the
// command line then looked for the monitor there and did not find it.
TEST(LocalAuthority, LivesInTheHomeTheMonitorUsesAndNeverMakesAMissingHome) {
    // HOME and XDG_DATA_HOME are saved to be put back at the end; XDG_DATA_HOME is cleared so the
    // folder follows HOME plus .local/share, as the check below expects.
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> savedHome =
        oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> savedData =
        oldData ? std::optional<std::string>(oldData) : std::nullopt;
    ::unsetenv("XDG_DATA_HOME");

    // The passwd entry's home is the account home that every rejected HOME falls back to.
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string account = pw->pw_dir;
    TempDir tmp("halvex-home");
    const std::string own = tmp.File("own");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    const std::string foreign = tmp.File("foreign");
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    // Only root can give the foreign folder to uid 65534, so the another-user case is added only
    // then.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }

    struct Case {
        const char* what;
        std::string home;
        std::string expected;
    };
    // A trailing slash is dropped, so own plus a slash yields own itself.
    std::vector<Case> cases = {
        {"an existing own folder", own, own},
        {"the same with a slash at its end", own + "/", own},
        {"a folder that does not exist yet", tmp.File("missing"), account},
        {"a path that is not absolute", "relative/home", account},
        {"a file", tmp.Write("file", "x"), account},
    };
    if (root)
        cases.push_back({"another user's folder", foreign, account});
    for (const Case& c : cases) {
        ::setenv("HOME", c.home.c_str(), 1);
        EXPECT_EQ(UserHomeFolder(), c.expected) << c.what;
        // UserHomeFolder and LocalAuthorityFolder must agree on the same home for each case.
        EXPECT_EQ(LocalAuthorityFolder(), c.expected + "/.local/share/halvex5/authority") << c.what;
    }
    struct stat st {};
    // lstat fails for the missing path, so no call above created it, not even as a symbolic link.
    EXPECT_NE(::lstat(tmp.File("missing").c_str(), &st), 0) << "a missing HOME is not made";

    if (savedHome)
        ::setenv("HOME", savedHome->c_str(), 1);
    else
        ::unsetenv("HOME");
    // XDG_DATA_HOME is set again only when it was set before; otherwise it stays unset as this
    // test left it.
    if (savedData)
        ::setenv("XDG_DATA_HOME", savedData->c_str(), 1);
}

} // namespace
} // namespace hvx::test

// The updater's operating-system parts on their own: the signature check, the file hash,
// the desktop opener (with a stand-in xdg-open on PATH) and the updater's lock.
#include "TempDir.h"
#include "UpdateListSigning.h"
#include "platform/posix/OpenSslEd25519Verifier.h"
#include "platform/posix/OpenSslSha256Hasher.h"
#include "platform/posix/PosixDesktopOpener.h"
#include "platform/posix/PosixUpdaterLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace hvx {
namespace {

namespace fs = std::filesystem;

// Each case changes one input from the trusted case: the key, the text or the signature. Reasons
// are compared word for word, so the verifier's wording is part of the test, and a passing check
// must leave the reason empty.
TEST(UpdaterPlatformTest, SignatureCheckTakesOnlyTheTrustedKeysSignatureOfTheExactText) {
    const std::string text = "200601231 Halvex5\n";
    const std::string good = test::SignWithTestKey(text);
    struct Case {
        const char* what;
        std::string key;
        std::string message;
        std::string signature;
        bool ok;
        std::string reason;
    };
    const std::string noMatch = "the signature does not match the publisher's key";
    const std::string badKey = "the built-in public key is not a valid Ed25519 key";
    // Sixty-four '1' characters are read as a well-formed key that did not sign the text, so they
    // give a mismatch. Sixty-two characters decode to 31 bytes, and the last case has the right
    // length but a non-hexadecimal digit; both are rejected as a bad key before any signature is
    // checked.
    const Case cases[] = {
        {"the trusted key's signature", test::kTestPublicKeyHex, text, good, true, ""},
        {"one byte more in the text", test::kTestPublicKeyHex, text + " ", good, false, noMatch},
        {"an empty signature", test::kTestPublicKeyHex, text, "", false,
         "the signature has 0 bytes instead of 64"},
        {"another key trusted", std::string(64, '1'), text, good, false, noMatch},
        {"a key of 31 bytes", std::string(62, 'a'), text, good, false, badKey},
        {"a key that is not hexadecimal", std::string(63, 'a') + "g", text, good, false, badKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is fixed at construction, so each case builds its own verifier.
        const OpenSslEd25519Verifier verifier(c.key);
        // A fresh string each time means a reason left by an earlier case cannot satisfy a later
        // case that expects an empty one.
        std::string reason;
        EXPECT_EQ(verifier.Verify(c.message, c.signature, reason), c.ok);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(UpdaterPlatformTest, Sha256OfAFileOrTheReasonItCannotBeRead) {
    test::TempDir dir;
    const OpenSslSha256Hasher hasher;
    std::string hex, error;
    // Write returns the path of the file it made. "abc" is the standard SHA-256 test message, so
    // its digest is a known constant.
    ASSERT_TRUE(hasher.Sha256(dir.Write("abc", "abc"), hex, error)) << error;
    EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Larger than one read block.
    const std::string big(200000, 'q');
    ASSERT_TRUE(hasher.Sha256(dir.Write("big", big), hex, error)) << error;
    EXPECT_EQ(hex, test::Sha256Hex(big));
    // dir.Path() is joined to names without a separator, so it ends in one. The error is "cannot
    // read", the path and the system's text for the failure.
    EXPECT_FALSE(hasher.Sha256(dir.Path() + "missing", hex, error));
    EXPECT_EQ(error, "cannot read " + dir.Path() + "missing: No such file or directory");
}

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
public:
    // A missing value unsets the variable; otherwise setenv overwrites any current value.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // The old value is copied, because the pointer from getenv may not stay valid after setenv
        // changes the same variable.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Copying is blocked so that only one object ever puts a given variable back.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UpdaterPlatformTest, DesktopOpenerNeedsADisplayAndHandsTheFileToXdgOpen) {
    test::TempDir dir;
    const std::string bin = dir.Path() + "bin";
    // The script writes its first argument and a newline to the file "opened", which shows what
    // the opener passed.
    dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" + dir.Path() + "opened\"\n");
    // owner_all adds the execute bit, so the script can run.
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    // The temporary bin comes first on PATH, so this script is found before any system xdg-open.
    const ScopedEnv path("PATH", bin + ":/usr/bin:/bin");
    PosixProcesses processes;
    PosixDesktopOpener opener(processes);
    struct Case {
        std::optional<std::string> display, wayland;
        bool has;
    };
    // An empty DISPLAY counts as no display, and either variable on its own is enough.
    const Case cases[] = {{std::nullopt, std::nullopt, false},
                          {std::string(""), std::nullopt, false},
                          {std::string(":0"), std::nullopt, true},
                          {std::nullopt, std::string("wayland-0"), true}};
    for (const Case& c : cases) {
        // Both variables are set for every case and restored at the end of each pass, so no case
        // carries over into the next or into Open below.
        const ScopedEnv display("DISPLAY", c.display);
        const ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(opener.HasDisplay(), c.has)
            << c.display.value_or("(unset)") << " " << c.wayland.value_or("(unset)");
    }
    std::string reason;
    ASSERT_TRUE(opener.Open(dir.Path() + "CHANGE.txt", reason)) << reason;
    // Open can return before the script has run, so this polls up to 250 × 20 ms = 5 s. The size
    // check matters because the shell creates the file before printf writes to it.
    for (int i = 0; i < 250 && !(fs::exists(dir.Path() + "opened") &&
                                 fs::file_size(dir.Path() + "opened") > 0);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(test::TempDir::Read(dir.Path() + "opened"), dir.Path() + "CHANGE.txt\n");
    processes.ReapChildren();
}

TEST(UpdaterPlatformTest, UpdaterLockIsOneAtATimeOwnerOnlyAndGoesWithItsHolder) {
    test::TempDir dir;
    std::string reason;
    {
        PosixUpdaterLock first;
        // The lock stays held while this object lives.
        ASSERT_EQ(first.TryAcquire(dir.Path(), reason), UpdaterLock::Outcome::Acquired) << reason;
        PosixUpdaterLock second;
        // A second lock object in the same process is still refused.
        EXPECT_EQ(second.TryAcquire(dir.Path(), reason), UpdaterLock::Outcome::HeldByAnother);
        struct stat st {};
        ASSERT_EQ(::stat((dir.Path() + PosixUpdaterLock::kFileName).c_str(), &st), 0);
        // The mask keeps the permission and special bits, and all of them must be exactly 0600.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    // Both holders were destroyed when the block ended, so the lock can be taken again even though
    // the file is still there.
    PosixUpdaterLock again;
    EXPECT_EQ(again.TryAcquire(dir.Path(), reason), UpdaterLock::Outcome::Acquired);
    // A link in place of the lock file is not followed.
    test::TempDir other;
    fs::create_symlink(other.Path() + "target", other.Path() + PosixUpdaterLock::kFileName);
    PosixUpdaterLock linked;
    // The error is the one for a symbolic link at the final path, and the target is never created,
    // so the link is not followed.
    EXPECT_EQ(linked.TryAcquire(other.Path(), reason), UpdaterLock::Outcome::Failed);
    EXPECT_EQ(reason, "cannot open " + other.Path() + PosixUpdaterLock::kFileName +
                          ": Too many levels of symbolic links");
    EXPECT_FALSE(fs::exists(other.Path() + "target"));
    PosixUpdaterLock missing;
    // A missing directory is reported as an error and is not created.
    EXPECT_EQ(missing.TryAcquire(dir.Path() + "no/such/", reason), UpdaterLock::Outcome::Failed);
    EXPECT_EQ(reason, "cannot open " + dir.Path() + "no/such/" + PosixUpdaterLock::kFileName +
                          ": No such file or directory");
}

} // namespace
} // namespace hvx

// Trust in one action: every target is asked, each says how it went, and one failure
// neither hides the others nor passes for success. The store is a fake here; the real
// one (certutil, update-ca-certificates) is tested in tests/integration/https.
#include "core/https/LocalAuthorityTrust.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace hvx {
namespace {

// In-memory store keyed by target location: holding is what is trusted, failing makes Add and
// Remove fail with the mapped reason, and unreadable makes only Holds fail.
class FakeStore : public TrustStore {
public:
    std::set<std::string> holding;
    std::map<std::string, std::string> failing; // location -> reason
    std::set<std::string> unreadable;

    // An unreadable location fails only here; Add and Remove still work on it, which lets the test
    // show such a database being trusted and cleared.
    std::optional<bool> Holds(const TrustTarget& t, std::string& error) override {
        if (unreadable.count(t.location)) {
            error = "bad database";
            return std::nullopt;
        }
        return holding.count(t.location) != 0;
    }
    bool Add(const TrustTarget& t, std::string& error) override {
        if (failing.count(t.location)) {
            error = failing[t.location];
            return false;
        }
        holding.insert(t.location);
        return true;
    }
    bool Remove(const TrustTarget& t, std::string& error) override {
        if (failing.count(t.location)) {
            error = failing[t.location];
            return false;
        }
        holding.erase(t.location);
        return true;
    }
};

// One Firefox profile, plus a system store file only for root; the empty path gives no system
// target.
std::vector<TrustTarget> Targets(bool root) {
    return TrustTargetsOf("/home/u", {{"default-release", "/home/u/.mozilla/firefox/a.def"}},
                          root ? "/usr/local/share/ca-certificates/x.crt" : "");
}

// Expected order: the NSS database under the home folder, then each Firefox profile, and the
// system store last.
TEST(LocalAuthorityTrust, TargetsAreTheNssDatabaseEveryFirefoxProfileAndForRootTheSystem) {
    const std::vector<TrustTarget> user = Targets(false);
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(user[0].label, "Chromium/NSS");
    EXPECT_EQ(user[0].location, "/home/u/.pki/nssdb");
    EXPECT_EQ(user[1].label, "Firefox profile default-release");
    EXPECT_EQ(user[1].kind, TrustTarget::Kind::FirefoxProfile);
    const std::vector<TrustTarget> root = Targets(true);
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root[2].label, "system store");
    EXPECT_EQ(root[2].kind, TrustTarget::Kind::SystemStore);
}

TEST(LocalAuthorityTrust, TrustStatusAndRemoveOneLineEach) {
    FakeStore store;
    LocalAuthorityTrust trust(store);
    // The fresh store holds nothing, so every target reports no.
    EXPECT_EQ(trust.Status(Targets(true)).lines,
              (std::vector<std::string>{"Chromium/NSS: no", "Firefox profile default-release: no",
                                        "system store: no"}));
    const auto added = trust.Trust(Targets(true));
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.lines, (std::vector<std::string>{"Chromium/NSS: trusted",
                                                     "Firefox profile default-release: trusted",
                                                     "system store: trusted"}));
    EXPECT_EQ(trust.Status(Targets(true)).lines,
              (std::vector<std::string>{"Chromium/NSS: yes", "Firefox profile default-release: yes",
                                        "system store: yes"}));
    // Dropping the profile before Remove shows a target that did not hold it reports "was not
    // trusted" and still counts as ok.
    store.holding.erase("/home/u/.mozilla/firefox/a.def");
    const auto removed = trust.Remove(Targets(true));
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.lines,
              (std::vector<std::string>{"Chromium/NSS: removed",
                                        "Firefox profile default-release: was not trusted",
                                        "system store: removed"}));
    // Every target that held the authority has been cleared.
    EXPECT_TRUE(store.holding.empty());
}

TEST(LocalAuthorityTrust, AFailureIsNamedAndTheOthersStillGetIt) {
    FakeStore store;
    store.failing["/home/u/.pki/nssdb"] = "certutil cannot be run";
    store.unreadable.insert("/home/u/.mozilla/firefox/a.def");
    LocalAuthorityTrust trust(store);
    // The NSS add fails and the profile cannot be read, yet the failure is named with its reason,
    // the profile is still trusted, and ok is false.
    const auto added = trust.Trust(Targets(false));
    EXPECT_FALSE(added.ok);
    EXPECT_EQ(added.lines,
              (std::vector<std::string>{"Chromium/NSS: not trusted (certutil cannot be run)",
                                        "Firefox profile default-release: trusted"}));
    // Status marks the unreadable profile unknown with its error, and that alone makes ok false.
    const auto status = trust.Status(Targets(false));
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.lines[1], "Firefox profile default-release: unknown (bad database)");
    // A database that cannot be asked is still cleared; one that fails says so.
    store.holding.insert("/home/u/.pki/nssdb");
    const auto removed = trust.Remove(Targets(false));
    EXPECT_FALSE(removed.ok);
    EXPECT_EQ(removed.lines[0], "Chromium/NSS: not removed (certutil cannot be run)");
    EXPECT_EQ(removed.lines[1], "Firefox profile default-release: removed");
    // The profile was cleared even though its database could not be asked.
    EXPECT_EQ(store.holding.count("/home/u/.mozilla/firefox/a.def"), 0u);
}

} // namespace
} // namespace hvx

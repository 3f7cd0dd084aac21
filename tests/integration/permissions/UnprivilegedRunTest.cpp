// Checks that only mean something to a user whom permissions bind, run as user "nobody"
// when the tests run as root (as in CI). Each named test skips as root in its own program;
// here it must run there as nobody and pass, neither skipped nor filtered away. A test
// that skips as root and is not listed here fails a CI run (scripts/test).
#include "UnprivilegedRun.h"
#include "SkipReason.h"
#include "TempInstallDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace hvx {
namespace {

using test::TempInstallDir;
using test::UnprivilegedRun;

struct Case {
    const char* program;
    const char* test;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.test;
}

class AsNobody : public ::testing::TestWithParam<Case> {};

TEST_P(AsNobody, PermissionCasePasses) {
    if (::geteuid() != 0)
        GTEST_SKIP() << test::kSkipNotRoot
                     << "switching users needs root; the test ran as this user already";
    const UnprivilegedRun run(GetParam().program, GetParam().test);
    EXPECT_TRUE(run.Passed()) << run.Output();
    // scripts/test accepts the test's own root skip only with this line from a passed run.
    if (run.Passed())
        std::cout << test::kRerunAsNobody << GetParam().test << "]\n";
}

INSTANTIATE_TEST_SUITE_P(
    Permissions, AsNobody,
    ::testing::Values(Case{HVX_CONFIG_TESTS,
                           "ProfileWriteRefusal.ReadOnlyFolderRefusesTheWriteWithoutDamage"},
                      Case{HVX_SERVERS_UNIT_TESTS,
                           "CommandLinesTest.ApachePortIs80WhenHttpdConfCannotBeOpenedForUpdate"},
                      Case{HVX_SERVERS_INTEGRATION_TESTS,
                           "PosixSystemTest.PortsBelow1024AreDeniedToAnOrdinaryUser"}),
    [](const ::testing::TestParamInfo<Case>& info) {
        const std::string name = info.param.test;
        return name.substr(name.find('.') + 1);
    });

// The broken-configuration table of the real Apache runs as root in its own program, where
// a missing httpd.conf still gets a launch; as nobody, port 80 is denied at once and an
// unreadable httpd.conf joins the table. Nobody gets an install directory made here.
TEST(AsNobodyWithAnInstallDirectory, ApacheWithBrokenConfiguration) {
    if (::geteuid() != 0)
        GTEST_SKIP() << test::kSkipNotRoot
                     << "switching users needs root; the test ran as this user already";
    TempInstallDir inst; // blanks in the path, configuration generated
    ASSERT_TRUE(inst.Ok()) << inst.Error();
    ASSERT_TRUE(inst.GiveTo(test::kNobodyUid, test::kNobodyGid));
    const UnprivilegedRun run(
        HVX_SERVERS_INTEGRATION_TESTS,
        "ServersTest.ApacheWithBrokenConfigurationEndsStoppedWithoutStrayProcesses",
        inst.HandOverEnvironment());
    EXPECT_TRUE(run.Passed()) << run.Output();
}

} // namespace
} // namespace hvx

/*
 * Integration tests for the monitor's version check against the fake HTTP server, using the real
 * curl transport. CVersionCheck fetches v5/version.ini, compares its VERSION line with the local
 * release and records any popup on a RecordingMonitorView. Check builds a fresh view and check for
 * each call, schedules the check and advances the manual timer by its delay, so the fetch runs at
 * once. Other tests call CheckVersion directly and then OnNotifierClick. The click is expected to
 * start the updater and quit, except when a DNIP or HALVEXNET update ran in between.
 */
#include "../../unit/net/RecordingProcesses.h"
#include "FakeServer.h"
#include "RecordingViews.h"
#include "core/common/ManualTimerHost.h"
#include "core/config/ProfileStore.h"
#include "core/lang/LoadLangString.h"
#include "core/net/CDnipClient.h"
#include "core/net/CHalvexnetClient.h"
#include "core/net/CVersionCheck.h"
#include "platform/posix/CurlHttpTransport.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

class VersionCheckServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        ASSERT_TRUE(
            WriteProfileString("Halvex", "UPDATE_URL", server.Base(), dir.Path() + "Halvex5.ini"));
        SetLangInstallDir(dir.Path());
    }
    // Runs the check with `local` as the local release; whether the popup showed.
    bool Check(const std::string& local) {
        // The view is replaced first, so popups from an earlier call in the same test do not
        // count.
        view = test::RecordingMonitorView();
        CVersionCheck check(http, ServiceAddresses::Load(dir.Path()), dir.Path(), local, timers,
                            view, processes);
        check.Schedule();
        timers.Advance(CVersionCheck::kDelayMs);
        // A popup must always come with the update-available flag set.
        if (!view.updatePopups.empty()) {
            EXPECT_TRUE(view.updateAvailable);
        }
        return !view.updatePopups.empty();
    }

    test::FakeServer server;
    test::TempDir dir;
    CurlHttpTransport transport;
    CHttpClient http{transport};
    ManualTimerHost timers;
    test::RecordingMonitorView view;
    test::RecordingProcesses processes;
};

// Any difference from the local release shows the popup, whether the server's release is higher or
// lower. CRLF endings and extra lines after VERSION do not disturb the scan.
TEST_F(VersionCheckServerTest, ComparesTheScannedRelease) {
    server.Serve("v5/version.ini", "VERSION=200601230\r\n");
    EXPECT_FALSE(Check("200601230"));

    server.Serve("v5/version.ini", "VERSION=200602150\nNOTES=more\nlines\n");
    EXPECT_TRUE(Check("200601230"));
    EXPECT_EQ(view.updatePopups[0].text,
              "업데이트 버전이 발견\n지금 업데이트를 실행 하시겠습니까?");
    // The popup stays for 3000 ms.
    EXPECT_EQ(view.updatePopups[0].stayMs, 3000u);
    // A lower release on the server counts as well.
    server.Serve("v5/version.ini", "VERSION=200501010");
    EXPECT_TRUE(Check("200601230"));
}

// An empty VERSION value is announced. So is a matching VERSION line placed after a blank first
// line, which is not taken as equal to the local release.
TEST_F(VersionCheckServerTest, KeyWithoutNumberIsAnnounced) {
    server.Serve("v5/version.ini", "VERSION=\n");
    EXPECT_TRUE(Check("200601230"));
    server.Serve("v5/version.ini", "\nVERSION=200601230\n");
    EXPECT_TRUE(Check("200601230"));
}

// An error reply is a failed check, whatever its page says: nothing is announced.
TEST_F(VersionCheckServerTest, ErrorRepliesAreFailedChecksAndShowNothing) {
    std::filesystem::remove(server.Root() + "v5/version.ini");
    EXPECT_FALSE(Check("200601230")) << "404";
    EXPECT_FALSE(view.updateAvailable);
    EXPECT_NE(http.LastErrorText().find("404"), std::string::npos) << http.LastErrorText();
    // A server error whose page even carries a release line.
    ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL",
                                   server.Base() + "/__status/500?body=VERSION%3D200602150&path=",
                                   dir.Path() + "Halvex5.ini"));
    EXPECT_FALSE(Check("200601230")) << "500";
    EXPECT_FALSE(view.updateAvailable);
    // The same page with status 200 is an answer.
    ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL",
                                   server.Base() + "/__status/200?body=VERSION%3D200602150&path=",
                                   dir.Path() + "Halvex5.ini"));
    EXPECT_TRUE(Check("200601230"));
}

TEST_F(VersionCheckServerTest, UnreachableServerShowsNothing) {
    ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL",
                                   "http://127.0.0.1:" + std::to_string(test::DeadPort()),
                                   dir.Path() + "Halvex5.ini"));
    EXPECT_FALSE(Check("200601230"));
    EXPECT_FALSE(view.updateAvailable);
}

// After an update is found, a click starts HVX_Update.exe from the install directory, quoted, and
// quits the monitor.
TEST_F(VersionCheckServerTest, ClickStartsTheUpdaterAndQuits) {
    server.Serve("v5/version.ini", "VERSION=200602150\n");
    view = test::RecordingMonitorView();
    CVersionCheck check(http, ServiceAddresses::Load(dir.Path()), dir.Path(), "200601230", timers,
                        view, processes);
    check.CheckVersion();
    ASSERT_TRUE(view.updateAvailable);
    EXPECT_TRUE(check.OnNotifierClick());
    EXPECT_EQ(processes.started, std::vector<std::string>{"\"" + dir.Path() + "HVX_Update.exe\""});
    EXPECT_EQ(view.quits, 1);
}

TEST_F(VersionCheckServerTest, DdnsUpdatesBetweenPopupAndClickOnlyShowTheWindow) {
    server.Serve("v5/version.ini", "VERSION=200602150\n");
    // Both DDNS endpoints answer with failure text, so each client runs to completion without a
    // valid account.
    server.SetScript(R"({"/update.cgi": ["nothing known"], "/act_dnip5.html": ["AUTH_FAIL"]})");
    const std::string ini = dir.Path() + "Halvex5.ini";
    ASSERT_TRUE(WriteProfileString("Halvex", "DNIP_URL", server.Base(), ini));
    ASSERT_TRUE(WriteProfileString("Halvex", "HALVEXNET_URL", server.Base(), ini));
    view = test::RecordingMonitorView();
    CVersionCheck check(http, ServiceAddresses::Load(dir.Path()), dir.Path(), "200601230", timers,
                        view, processes);

    // A DNIP update, whatever its account (here none at all).
    check.CheckVersion();
    ASSERT_TRUE(view.updateAvailable);
    CDnipClient dnip(http, ServiceAddresses::Load(dir.Path()), dir.Path(), view);
    dnip.UpdateDnip();
    EXPECT_FALSE(check.OnNotifierClick());

    // A HALVEXNET update with an account set, even one that is refused.
    ASSERT_TRUE(WriteProfileString("DDNS", "DDNS_USERID", "kim", ini));
    ASSERT_TRUE(WriteProfileString("DDNS", "DDNS_USERPS", "secret", ini));
    check.CheckVersion();
    ASSERT_TRUE(view.updateAvailable);
    CHalvexnetClient halvexnet(
        http, ServiceAddresses::Load(dir.Path()), dir.Path(), view,
        [] { return std::string("10.0.0.1"); }, [] { return std::string("80"); });
    halvexnet.UpdateHalvexnet();
    EXPECT_FALSE(check.OnNotifierClick());

    // Neither click started anything or quit the monitor.
    EXPECT_TRUE(processes.started.empty());
    EXPECT_EQ(view.quits, 0);
}

} // namespace
} // namespace hvx

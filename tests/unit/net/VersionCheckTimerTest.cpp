/*
 * Drives CVersionCheck with a manual timer host, a scripted transport, a recording view and
 * recording processes. Schedule arms a 20-second timer. When it fires, the check fetches the
 * version file once, and with a remote 200601231 against the local 200601230 it marks an update
 * available and pops up once. A later notifier click then starts the updater from the install
 * directory and quits.
 */
#include "RecordingProcesses.h"
#include "ScriptedTransport.h"
#include "TempDir.h"
#include "core/common/ManualTimerHost.h"
#include "core/config/ProfileStore.h"
#include "core/net/CVersionCheck.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Records popups and quits instead of showing anything; IsUpdateAvailable returns whatever
// SetUpdateAvailable stored, so the check reads back its own flag.
class RecordingVersionView : public VersionCheckView {
public:
    void PopupUpdate(const std::string& text, unsigned, unsigned, unsigned) override {
        popups.push_back(text);
    }
    void SetUpdateAvailable(bool available) override { updateAvailable = available; }
    bool IsUpdateAvailable() const override { return updateAvailable; }
    void Quit() override { ++quits; }

    std::vector<std::string> popups;
    bool updateAvailable = false;
    int quits = 0;
};

TEST(VersionCheckTimerTest, RunsOnceTwentySecondsAfterScheduling) {
    test::ScriptedTransport transport;
    // Two answers are queued but only one request is expected, so a second fetch would be served
    // rather than fail, and only the request count catches it.
    transport.PushBody("VERSION=200601231");
    transport.PushBody("VERSION=200601231");
    CHttpClient http(transport);
    ManualTimerHost timers;
    RecordingVersionView view;
    test::RecordingProcesses processes;
    CVersionCheck check(http, ServiceAddresses(), "/opt/halvex/", "200601230", timers, view,
                        processes);
    check.Schedule();
    EXPECT_EQ(timers.IntervalOf(CVersionCheck::kTimerId), 20000u);
    // At 19999 ms nothing is sent; the last millisecond fires the timer, which is then left
    // inactive, so the next 60 seconds add no request.
    timers.Advance(19999);
    EXPECT_TRUE(transport.requests.empty());
    timers.Advance(1);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].url, "http://update.halvex.net/v5/version.ini");
    EXPECT_FALSE(timers.IsTimerActive(CVersionCheck::kTimerId));
    timers.Advance(60000);
    EXPECT_EQ(transport.requests.size(), 1u); // once per program start
    EXPECT_TRUE(view.updateAvailable);
    ASSERT_EQ(view.popups.size(), 1u);

    EXPECT_TRUE(check.OnNotifierClick());
    // The command is the install directory plus HVX_Update.exe, wrapped in double quotes so that a
    // directory containing blanks stays a single argument.
    EXPECT_EQ(processes.started, std::vector<std::string>{"\"/opt/halvex/HVX_Update.exe\""});
    EXPECT_EQ(view.quits, 1);
}

TEST(VersionCheckTimerTest, ClickWithoutAnnouncedUpdateOnlyShowsTheWindow) {
    test::ScriptedTransport transport;
    CHttpClient http(transport);
    ManualTimerHost timers;
    RecordingVersionView view;
    test::RecordingProcesses processes;
    CVersionCheck check(http, ServiceAddresses(), "/opt/halvex/", "200601230", timers, view,
                        processes);
    EXPECT_FALSE(check.OnNotifierClick());
    EXPECT_TRUE(processes.started.empty());
    EXPECT_EQ(view.quits, 0);
}

TEST(VersionCheckTimerTest, LocalVersionComesFromTheIniWithTheBuiltInDefault) {
    test::TempDir dir;
    // The temporary directory has no Halvex5.ini yet, so the built-in 200601230 is returned; once
    // VERSION is written, the ini value is used.
    EXPECT_EQ(CVersionCheck::ReadLocalVersion(dir.Path()), "200601230");
    ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200612010", dir.Path() + "Halvex5.ini"));
    EXPECT_EQ(CVersionCheck::ReadLocalVersion(dir.Path()), "200612010");
}

} // namespace
} // namespace hvx

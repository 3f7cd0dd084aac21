// The HVX_Update program itself, copied into a temporary install directory and run
// off-screen against the local server: its wiring of dialog, controller, libcurl and
// process start, with the real 5 s and 2 s timers.
#include "FakeServer.h"
#include "core/config/ProfileStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        install = dir.Path();
        fs::copy_file(HALVEX_BIN_DIR "/HVX_Update", install + "HVX_Update");
        ASSERT_TRUE(
            WriteProfileString("Halvex", "UPDATE_URL", server.Base(), install + "Halvex5.ini"));
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", install + "Halvex5.ini"));
    }
    // Runs the program to its end; its exit code.
    std::optional<int> Run() {
        test::ChildProcess updater({install + "HVX_Update"}, {"QT_QPA_PLATFORM=offscreen"},
                                   install + "updater.stderr");
        EXPECT_TRUE(updater.Started());
        return updater.Wait(30s);
    }
    static bool WaitForFile(const std::string& path) {
        for (int i = 0; i < 250 && !(fs::exists(path) && fs::file_size(path) > 0); ++i)
            std::this_thread::sleep_for(20ms);
        return fs::exists(path) && fs::file_size(path) > 0;
    }

    test::FakeServer server;
    test::TempDir dir{"halvex-updater-program"};
    std::string install;
};

TEST_F(UpdaterProgramTest, EqualReleaseStartsTheMonitorAgainAndEnds) {
    server.Serve("v5/version.ini", "VERSION=200601230\n");
    dir.Write("Halvex5", "#!/bin/sh\necho again > \"$(dirname \"$0\")/monitor.log\"\n");
    fs::permissions(install + "Halvex5", fs::perms::owner_all);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), std::optional<int>(0));
    // Five seconds of waiting and two before the end (Qt's coarse timers may fire up to 5 %
    // early).
    EXPECT_GE(std::chrono::steady_clock::now() - start, 6500ms);
    EXPECT_TRUE(WaitForFile(install + "monitor.log"));
    EXPECT_TRUE(server.RequestsWith("files.ini").empty());
}

TEST_F(UpdaterProgramTest, NewerFileIsDownloadedAndStartedWithTheInstallDirectory) {
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    server.Serve("v5/files.ini", "200601231 setup.sh\n");
    server.Serve("v5/files/setup.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$1/setup.log\"\n");
    EXPECT_EQ(Run(), std::optional<int>(0));
    ASSERT_TRUE(WaitForFile(install + "setup.log"));
    EXPECT_EQ(test::TempDir::Read(install + "setup.log"), install);
    EXPECT_FALSE(fs::exists(install + "monitor.log"));
    EXPECT_EQ(server.RequestsWith("\"path\": \"/v5/files/setup.sh\"").size(), 1u);
}

} // namespace
} // namespace hvx

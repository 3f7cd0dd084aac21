// The HVX_Update program itself, copied into a temporary install directory and run
// off-screen against the local server: its wiring of dialog, controller, libcurl and
// process start, with the real 5 s and 2 s timers.
#include "FakeServer.h"
#include "UpdateListSigning.h"
#include "core/config/ProfileStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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
        UseProgram("HVX_Update");
        ASSERT_TRUE(
            WriteProfileString("Halvex", "UPDATE_URL", server.Base(), install + "Halvex5.ini"));
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", install + "Halvex5.ini"));
    }
    // Which build runs: HVX_Update trusts the publisher's key, HVX_Update_testkey the tests'.
    void UseProgram(const std::string& build) {
        fs::copy_file(HALVEX_BIN_DIR "/" + build, install + "HVX_Update",
                      fs::copy_options::overwrite_existing);
    }
    // The release folder on the server, signed the way the publisher signs it.
    void PublishSigned(const std::string& list) {
        server.Serve("v5/files.ini", list);
        const std::string command = "\"" HALVEX_SOURCE_DIR "/scripts/sign-update-list\" \"" +
                                    test::TestKeyPath() + "\" \"" + server.Root() +
                                    "v5\" >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
    UseProgram("HVX_Update_testkey");
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    server.Serve("v5/files/setup.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$1/setup.log\"\n");
    PublishSigned("200601231 setup.sh\n");
    EXPECT_EQ(Run(), std::optional<int>(0));
    ASSERT_TRUE(WaitForFile(install + "setup.log"));
    EXPECT_EQ(test::TempDir::Read(install + "setup.log"), install);
    EXPECT_FALSE(fs::exists(install + "monitor.log"));
    EXPECT_EQ(server.RequestsWith("\"path\": \"/v5/files/setup.sh\"").size(), 1u);
}

// The program as shipped trusts only the publisher's key: a list signed with any other key
// (here the tests') or not signed at all brings nothing down and starts nothing.
TEST_F(UpdaterProgramTest, ShippedProgramTakesNoListButThePublishers) {
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    server.Serve("v5/files/setup.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$1/setup.log\"\n");
    for (const bool sign : {true, false}) {
        SCOPED_TRACE(sign ? "signed with the tests' key" : "unsigned");
        if (sign)
            PublishSigned("200601231 setup.sh\n");
        else
            fs::remove(server.Root() + "v5/files.ini.sig");
        EXPECT_EQ(Run(), std::optional<int>(0));
        EXPECT_FALSE(fs::exists(install + "setup.sh"));
        EXPECT_FALSE(fs::exists(install + "setup.log"));
    }
    EXPECT_EQ(server.RequestsWith("\"path\": \"/v5/files.ini.sig\"").size(), 2u);
    EXPECT_TRUE(server.RequestsWith("\"path\": \"/v5/files/setup.sh\"").empty());
}

// An updater killed in the middle of a download leaves its hidden partial file; the next
// updater removes it when it starts (here one that finds the releases equal).
TEST_F(UpdaterProgramTest, PartialFileOfAKilledUpdaterIsRemovedByTheNext) {
    UseProgram("HVX_Update_testkey");
    const std::string big(200000, 'N');
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    server.Serve("v5/files/big.dat", big);
    server.Serve("v5/files/big.dat.rate", "20000"); // ten seconds for the whole file
    PublishSigned("200601231 big.dat\n");
    auto partials = [this] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(install))
            if (e.path().filename().string().rfind(".big.dat.hvxpart-", 0) == 0)
                found.push_back(e.path().string());
        return found;
    };
    {
        test::ChildProcess killed({install + "HVX_Update"}, {"QT_QPA_PLATFORM=offscreen"},
                                  install + "killed.stderr");
        ASSERT_TRUE(killed.Started());
        for (int i = 0; i < 1000 && (partials().empty() || fs::file_size(partials()[0]) == 0); ++i)
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(partials().size(), 1u) << "the download did not begin";
        killed.Kill(SIGKILL);
        EXPECT_EQ(killed.Wait(10s), std::optional<int>(128 + SIGKILL));
    }
    ASSERT_EQ(partials().size(), 1u);
    // A file of the user's with a look-alike name is not ours and stays.
    dir.Write("notes.hvxpart-1234", "mine");
    server.Serve("v5/version.ini", "VERSION=200601230\n");
    EXPECT_EQ(Run(), std::optional<int>(0));
    EXPECT_TRUE(partials().empty());
    EXPECT_FALSE(fs::exists(install + "big.dat"));
    EXPECT_EQ(test::TempDir::Read(install + "notes.hvxpart-1234"), "mine");
}

// Two updaters started together: one does the update, the other says so and ends; the
// downloaded program runs once.
TEST_F(UpdaterProgramTest, SecondUpdaterAtOnceEndsAndTheProgramRunsOnce) {
    UseProgram("HVX_Update_testkey");
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    server.Serve("v5/files/setup.sh", "#!/bin/sh\necho run >> \"$1/setup.log\"\n");
    PublishSigned("200601231 setup.sh\n");
    test::ChildProcess first({install + "HVX_Update"}, {"QT_QPA_PLATFORM=offscreen"},
                             install + "first.stderr");
    test::ChildProcess second({install + "HVX_Update"}, {"QT_QPA_PLATFORM=offscreen"},
                              install + "second.stderr");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(first.Wait(30s), std::optional<int>(0));
    EXPECT_EQ(second.Wait(30s), std::optional<int>(0));
    ASSERT_TRUE(WaitForFile(install + "setup.log"));
    std::this_thread::sleep_for(500ms); // room for a second run to show itself
    EXPECT_EQ(test::TempDir::Read(install + "setup.log"), "run\n");
    EXPECT_EQ(server.RequestsWith("\"path\": \"/v5/version.ini\"").size(), 1u);
    EXPECT_EQ(server.RequestsWith("\"path\": \"/v5/files/setup.sh\"").size(), 1u);
}

} // namespace
} // namespace hvx

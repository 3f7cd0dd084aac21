#include "../net/RecordingProcesses.h"
#include "../net/ScriptedTransport.h"
#include "TempDir.h"
#include "UpdaterFakes.h"
#include "core/common/ManualTimerHost.h"
#include "core/config/ProfileStore.h"
#include "core/system/CommandLine.h"
#include "core/updater/CUpdaterController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

using State = CUpdaterController::State;

class UpdaterControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<CUpdaterController> Make(bool threadWorks = true) {
        return std::make_unique<CUpdaterController>(
            dir.Path(), ServiceAddresses(), transport, downloader, processes, timers, view,
            std::make_unique<test::InlineWorkerLauncher>(threadWorks));
    }
    void SetLocalVersion(const char* v) {
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", v, dir.Path() + "Halvex5.ini"));
    }
    static std::string FileUrl(const std::string& name) {
        return "http://update.halvex.net/v5/files/" + name;
    }

    test::TempDir dir;
    test::ScriptedTransport transport;
    test::MapDownloader downloader;
    test::RecordingProcesses processes;
    ManualTimerHost timers;
    test::RecordingUpdaterView view;
};

TEST_F(UpdaterControllerTest, EqualReleaseRestartsTheMonitorAndEndsTwoSecondsLater) {
    SetLocalVersion("200601230");
    dir.Write("Halvex5", "#!/bin/sh\n");
    transport.PushBody("VERSION=200601230\r\n");
    auto c = Make();
    c->Start();
    EXPECT_EQ(c->LocalVersion(), "200601230");
    EXPECT_EQ(c->GetState(), State::Waiting);
    timers.Advance(4999);
    EXPECT_TRUE(transport.requests.empty());
    timers.Advance(1);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].userAgent, "Halvex 5 Update Check");
    EXPECT_EQ(transport.requests[0].url, "http://update.halvex.net/v5/version.ini");
    EXPECT_FALSE(timers.IsTimerActive(CUpdaterController::kCheckTimer));
    EXPECT_EQ(c->GetState(), State::Restarting);
    EXPECT_EQ(view.status, std::vector<std::string>{"Update completed."});
    EXPECT_EQ(c->MonitorCommandLine(), "\"" + dir.Path() + "Halvex5.exe\"");
    EXPECT_EQ(processes.started, std::vector<std::string>{"\"" + dir.Path() + "Halvex5.exe\""});
    timers.Advance(1999);
    EXPECT_EQ(view.quits, 0);
    timers.Advance(1);
    EXPECT_EQ(view.quits, 1);
    EXPECT_EQ(c->GetState(), State::Ended);
}

TEST_F(UpdaterControllerTest, VersionFileIsReadOnlyUpTo1024Bytes) {
    SetLocalVersion("200601230");
    transport.Push({true, 0, {"VERSION=200601230\n" + std::string(2000, 'x'), "more"}});
    auto c = Make();
    EXPECT_EQ(c->FetchRemoteVersion(), "200601230");
    EXPECT_EQ(transport.chunksDelivered, 1); // the transfer stopped after the first 1024 bytes
    transport.PushBody(std::string(1020, ' ') + "VERSION=1");
    EXPECT_EQ(c->FetchRemoteVersion(), "");
    transport.PushFailure(7);
    EXPECT_EQ(c->FetchRemoteVersion(), "");
}

TEST_F(UpdaterControllerTest, MissingIniMeansReleaseZeroAndEveryListedFileIsNewer) {
    transport.PushBody("garbage");                          // not a release file
    transport.PushBody("000000001 a.sh\n000000000 b.sh\n"); // the list
    downloader.files[FileUrl("a.sh")] = "#!/bin/sh\n";
    auto c = Make();
    c->Start();
    EXPECT_EQ(c->LocalVersion(), "000000000");
    timers.Advance(5000);
    EXPECT_EQ(downloader.urls, std::vector<std::string>{FileUrl("a.sh")});
    EXPECT_EQ(processes.started,
              std::vector<std::string>{"\"" + dir.Path() + "a.sh\" \"" + dir.Path() + "\""});
    ASSERT_FALSE(view.status.empty());
    EXPECT_EQ(view.status.back(), "Update version error.");
    // The end timer is started through the user-interface thread.
    EXPECT_FALSE(timers.IsTimerActive(CUpdaterController::kEndTimer));
    view.RunPosted();
    EXPECT_EQ(c->GetState(), State::Finishing);
    timers.Advance(2000);
    EXPECT_EQ(view.quits, 1);
}

TEST_F(UpdaterControllerTest, ProgressAndResultTextsInOrder) {
    SetLocalVersion("200601230");
    transport.PushBody("VERSION=200601231");
    transport.PushBody("200601231 new.bin\n200601231 gone.bin\n200601231 \n200601231 ../up.bin\n");
    downloader.files[FileUrl("new.bin")] = std::string(2048, 'n');
    auto c = Make();
    c->CheckForUpdate();
    EXPECT_EQ(view.fileName,
              (std::vector<std::string>{"Filename : new.bin", "Filename : gone.bin"}));
    const std::vector<std::string> expected = {
        "1.00 KB ( Total size : 2.00 KB )",
        "Download Completed",
        "Download Fail :: Error = 0x00000016\n\nThe requested URL returned error: 404",
        "Update refused: \"\" is not a file name.",
        "Update refused: \"../up.bin\" lies outside the install folder.",
    };
    EXPECT_EQ(view.status, expected);
    EXPECT_EQ(view.percents, std::vector<int>{50});
    EXPECT_EQ(view.sizes, std::vector<std::string>{"Filesize : 2.00 KB"});
    EXPECT_EQ(test::TempDir::Read(dir.Path() + "new.bin"), std::string(2048, 'n'));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "gone.bin"));
    // Only the completed file, and no temporary file left behind.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // Halvex5.ini and new.bin
}

TEST(UpdaterCommandLineTest, ArgumentsSurviveTheSplittingRules) {
    EXPECT_EQ(CUpdaterController::DownloadedFileCommandLine("/opt/my apps/x.sh", "/opt/my apps/"),
              "\"/opt/my apps/x.sh\" \"/opt/my apps/\"");
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/my apps/x.sh", "/opt/my apps/"},
        {R"(/a"b\)", R"(/d\"/)"},
        {"/tab\there", R"(/ends\\)"},
    };
    for (const auto& [target, dir] : cases) {
        const std::string line = CUpdaterController::DownloadedFileCommandLine(target, dir);
        EXPECT_EQ(SplitArguments(line), (std::vector<std::string>{target, dir})) << line;
    }
}

TEST_F(UpdaterControllerTest, UnreadableListShowsConnectionErrorAndEnds) {
    transport.PushBody("VERSION=200601231");
    transport.PushFailure(7);
    auto c = Make();
    c->CheckForUpdate();
    EXPECT_EQ(view.fileName, std::vector<std::string>{"Internet connection error."});
    view.RunPosted();
    EXPECT_TRUE(timers.IsTimerActive(CUpdaterController::kEndTimer));
    EXPECT_EQ(transport.requests[1].url, "http://update.halvex.net/v5/files.ini");
}

TEST_F(UpdaterControllerTest, WorkerThatCannotStartWaitsForCancel) {
    transport.PushBody("VERSION=200601231");
    auto c = Make(false);
    c->CheckForUpdate();
    EXPECT_EQ(view.threadErrors, 1);
    EXPECT_EQ(c->GetState(), State::Stuck);
    timers.Advance(60000);
    EXPECT_EQ(view.quits, 0);
    c->Cancel();
    EXPECT_EQ(view.quits, 1);
    EXPECT_EQ(c->GetState(), State::Ended);
}

TEST_F(UpdaterControllerTest, CancelWhileWaitingStopsTheCheck) {
    auto c = Make();
    c->Start();
    c->Cancel();
    EXPECT_EQ(view.quits, 1);
    timers.Advance(10000);
    EXPECT_TRUE(transport.requests.empty());
}

} // namespace
} // namespace hvx

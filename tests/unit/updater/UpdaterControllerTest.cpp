/*
 * Runs CUpdaterController against fakes, with real OpenSSL signature and SHA-256 checks under a
 * test key. The scripted transport answers the controller's requests in the order the bodies were
 * pushed. Files come from a map-backed downloader, and process starts, desktop opens and view
 * texts are recorded. The inline worker launcher runs the background work on the test thread, so
 * CheckForUpdate returns only when the whole update has run. Work posted to the user-interface
 * thread waits until RunPosted. Timers move only through Advance, so tests can pin the check and
 * end delays to the millisecond.
 */
#include "../net/RecordingProcesses.h"
#include "../net/ScriptedTransport.h"
#include "TempDir.h"
#include "UpdateListSigning.h"
#include "UpdaterFakes.h"
#include "core/common/ManualTimerHost.h"
#include "core/config/ProfileStore.h"
#include "core/system/CommandLine.h"
#include "core/updater/CUpdaterController.h"
#include "platform/posix/OpenSslEd25519Verifier.h"
#include "platform/posix/OpenSslSha256Hasher.h"
#include "platform/posix/PosixUpdaterLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace hvx {
namespace {

using State = CUpdaterController::State;

class UpdaterControllerTest : public ::testing::Test {
protected:
    // A controller with an updater's lock of its own, as each program run has; the one made
    // before must be gone.
    std::unique_ptr<CUpdaterController> Make(bool threadWorks = true) {
        lock = std::make_unique<PosixUpdaterLock>();
        return std::make_unique<CUpdaterController>(
            dir.Path(), ServiceAddresses(), transport, downloader, verifier, hasher, processes,
            opener, *lock, timers, view, std::make_unique<test::InlineWorkerLauncher>(threadWorks));
    }
    // The list and its signature, as the next two answers of the server.
    void PushSignedList(const test::UpdateListBuilder& list) {
        // The controller asks for the list first and its signature second, so these two bodies
        // must be pushed in that order, after any version answer.
        transport.PushBody(list.Text());
        transport.PushBody(list.Signature());
    }
    void SetLocalVersion(const char* v) { SetLocalVersionIn(dir.Path(), v); }
    static void SetLocalVersionIn(const std::string& install, const char* v) {
        // The local version is the VERSION key of the profile file in the install folder.
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", v, install + "Halvex5.ini"));
    }
    static std::string FileUrl(const std::string& name) {
        return "http://update.halvex.net/v5/files/" + name;
    }

    test::TempDir dir;
    test::ScriptedTransport transport;
    test::MapDownloader downloader;
    OpenSslEd25519Verifier verifier{test::kTestPublicKeyHex};
    OpenSslSha256Hasher hasher;
    test::RecordingProcesses processes;
    test::RecordingDesktopOpener opener;
    std::unique_ptr<PosixUpdaterLock> lock;
    ManualTimerHost timers;
    test::RecordingUpdaterView view;
};

// Equal local and remote versions: no list is fetched. The monitor is started by its quoted path,
// and the controller quits exactly 2000 ms later.
TEST_F(UpdaterControllerTest, EqualReleaseRestartsTheMonitorAndEndsTwoSecondsLater) {
    SetLocalVersion("200601230");
    dir.Write("Halvex5", "#!/bin/sh\n");
    transport.PushBody("VERSION=200601230\r\n");
    auto c = Make();
    c->Start();
    EXPECT_EQ(c->LocalVersion(), "200601230");
    EXPECT_EQ(c->GetState(), State::Waiting);
    // One millisecond short of the check delay, so no request yet; the next millisecond brings
    // exactly one.
    timers.Advance(4999);
    EXPECT_TRUE(transport.requests.empty());
    timers.Advance(1);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].userAgent, "Halvex 5 Update Check");
    EXPECT_EQ(transport.requests[0].url, "http://update.halvex.net/v5/version.ini");
    // The check timer fires once and is stopped after it does.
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

// The version answer is read only up to 1024 bytes. In the first answer VERSION sits at the start,
// and only one chunk is taken.
TEST_F(UpdaterControllerTest, VersionFileIsReadOnlyUpTo1024Bytes) {
    SetLocalVersion("200601230");
    transport.Push({true, 0, {"VERSION=200601230\n" + std::string(2000, 'x'), "more"}});
    auto c = Make();
    EXPECT_EQ(c->FetchRemoteVersion(), "200601230");
    EXPECT_EQ(transport.chunksDelivered, 1); // the transfer stopped after the first 1024 bytes
    // With 1020 spaces in front, the first 1024 bytes end in "VERS", so the key is cut off and no
    // version is found.
    transport.PushBody(std::string(1020, ' ') + "VERSION=1");
    EXPECT_EQ(c->FetchRemoteVersion(), "");
    // A failed transfer also gives an empty version.
    transport.PushFailure(7);
    EXPECT_EQ(c->FetchRemoteVersion(), "");
}

// With no profile file the local version reads as 000000000, so a.sh at 000000001 is newer and
// fetched. b.sh at 000000000 is not newer and is never requested.
TEST_F(UpdaterControllerTest, MissingIniMeansReleaseZeroAndEveryListedFileIsNewer) {
    transport.PushBody("garbage"); // not a release file
    PushSignedList(
        test::UpdateListBuilder().File("000000001 a.sh", "#!/bin/sh\n").Line("000000000 b.sh"));
    downloader.files[FileUrl("a.sh")] = "#!/bin/sh\n";
    auto c = Make();
    c->Start();
    EXPECT_EQ(c->LocalVersion(), "000000000");
    timers.Advance(5000);
    EXPECT_EQ(downloader.urls, std::vector<std::string>{FileUrl("a.sh")});
    // The downloaded file is started with its own path and the install folder, each quoted.
    EXPECT_EQ(processes.started,
              std::vector<std::string>{"\"" + dir.Path() + "a.sh\" \"" + dir.Path() + "\""});
    ASSERT_FALSE(view.status.empty());
    // The status still ends in the version error, even though a.sh was updated and started.
    EXPECT_EQ(view.status.back(), "Update version error.");
    // The end timer is started through the user-interface thread.
    EXPECT_FALSE(timers.IsTimerActive(CUpdaterController::kEndTimer));
    // Running the posted work starts the end timer, which quits 2000 ms later.
    view.RunPosted();
    EXPECT_EQ(c->GetState(), State::Finishing);
    timers.Advance(2000);
    EXPECT_EQ(view.quits, 1);
}

// new.bin (2048 bytes) gets one progress report halfway, at 1024 of 2048. gone.bin is missing from
// the downloader, so it fails with code 22, shown as 0x00000016. The empty name and "../up.bin"
// are refused without a download and get no file name line.
TEST_F(UpdaterControllerTest, ProgressAndResultTextsInOrder) {
    SetLocalVersion("200601230");
    transport.PushBody("VERSION=200601231");
    PushSignedList(test::UpdateListBuilder()
                       .File("200601231 new.bin", std::string(2048, 'n'))
                       .File("200601231 gone.bin", "")
                       .Line("200601231 ")
                       .Line("200601231 ../up.bin"));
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
    // 1024 of 2048 bytes gives 50 percent.
    EXPECT_EQ(view.percents, std::vector<int>{50});
    EXPECT_EQ(view.sizes, std::vector<std::string>{"Filesize : 2.00 KB"});
    EXPECT_EQ(test::TempDir::Read(dir.Path() + "new.bin"), std::string(2048, 'n'));
    // A failed download leaves no file under the target's name.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "gone.bin"));
    // Only the completed file, and no temporary file left behind.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // Halvex5.ini and new.bin
}

// Whatever is wrong with the list or a file, nothing is put in place or started, no
// temporary file stays, and the status says why.
TEST_F(UpdaterControllerTest, ListOrFileThatIsNotThePublishersUpdatesNothing) {
    const std::string good = "#!/bin/sh\necho good\n";
    const std::string evil = "#!/bin/sh\necho evil\n";
    const auto signedList =
        test::UpdateListBuilder().File("200601231 a.sh", good).File("200601231 b.sh", good);
    struct Case {
        const char* what;
        std::string list;
        std::optional<std::string> signature; // nothing: the signature request fails
        std::string bFile;                    // what the server hands out for b.sh
        std::string status;                   // the last status text
    };
    // Changing one bit of byte 5 keeps the length but breaks the signature.
    std::string flipped = signedList.Signature();
    flipped[5] = static_cast<char>(flipped[5] ^ 1);
    // This text differs from the signed text, so the signature of signedList no longer matches it.
    const std::string otherKeyList = "200601231 a.sh\n" + test::DigestLine(evil) + "\n";
    // The last case announces 1073741825 bytes, one more than 1073741824 (2^30), and is refused
    // before anything is fetched.
    const Case cases[] = {
        {"unsigned", signedList.Text(), std::nullopt, good,
         "Update refused: the update list is not signed (files.ini.sig: not received)."},
        {"signature of another text", signedList.Text(), flipped, good,
         "Update refused: bad signature on the update list (the signature does not "
         "match the publisher's key)."},
        {"list changed after signing", otherKeyList, signedList.Signature(), good,
         "Update refused: bad signature on the update list (the signature does not "
         "match the publisher's key)."},
        {"signature of the wrong length", signedList.Text(), std::string(63, 's'), good,
         "Update refused: bad signature on the update list (the signature has 63 "
         "bytes instead of 64)."},
        {"file differs", signedList.Text(), signedList.Signature(), evil,
         "Update refused: \"b.sh\" does not match the SHA-256 the update list gives for it; "
         "nothing was updated."},
        {"file longer than announced", signedList.Text(), signedList.Signature(), good + "x",
         "Update refused: \"b.sh\" is larger than the " + std::to_string(good.size()) +
             " bytes the update list gives for it; nothing was updated."},
        {"newer entry without a digest",
         test::UpdateListBuilder().File("200601231 a.sh", good).Line("200601231 b.sh").Text(),
         test::UpdateListBuilder().File("200601231 a.sh", good).Line("200601231 b.sh").Signature(),
         good,
         "Update refused: the update list gives no SHA-256 and size for \"b.sh\"; nothing was "
         "updated."},
        {"announced beyond the limit",
         test::UpdateListBuilder()
             .File("200601231 a.sh", good)
             .Line("200601231 b.sh")
             .Line("SHA256 " + std::string(64, '0') + " 1073741825")
             .Text(),
         test::UpdateListBuilder()
             .File("200601231 a.sh", good)
             .Line("200601231 b.sh")
             .Line("SHA256 " + std::string(64, '0') + " 1073741825")
             .Signature(),
         good,
         "Update refused: \"b.sh\" is announced with 1073741825 bytes, more than 1073741824; "
         "nothing was updated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh install folder holding the profile file and an old a.sh.
        test::TempDir install;
        SetLocalVersionIn(install.Path(), "200601230");
        install.Write("a.sh", "OLD");
        transport.PushBody("VERSION=200601231");
        transport.PushBody(c.list);
        if (c.signature)
            transport.PushBody(*c.signature);
        else
            transport.PushFailure(22);
        downloader.files[FileUrl("a.sh")] = good;
        downloader.files[FileUrl("b.sh")] = c.bFile;
        processes.started.clear();
        view.status.clear();
        // Each case has its own lock and controller on its own folder, and both go out of scope
        // before the next case.
        PosixUpdaterLock caseLock;
        CUpdaterController controller(install.Path(), ServiceAddresses(), transport, downloader,
                                      verifier, hasher, processes, opener, caseLock, timers, view,
                                      std::make_unique<test::InlineWorkerLauncher>());
        controller.CheckForUpdate();
        ASSERT_FALSE(view.status.empty());
        EXPECT_EQ(view.status.back(), c.status);
        // The signature request is the last transport request in every case, because the files
        // come through the downloader, not the transport.
        EXPECT_EQ(transport.requests.back().url, "http://update.halvex.net/v5/files.ini.sig");
        // Nothing took over: the monitor comes back.
        EXPECT_EQ(processes.started,
                  std::vector<std::string>{"\"" + install.Path() + "Halvex5.exe\""});
        // a.sh matched its digest in most cases, yet it stays "OLD": either all files are put in
        // place or none are.
        EXPECT_EQ(test::TempDir::Read(install.Path() + "a.sh"), "OLD");
        EXPECT_FALSE(std::filesystem::exists(install.Path() + "b.sh"));
        std::size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(install.Path())) {
            (void)e;
            ++entries;
        }
        EXPECT_EQ(entries, 2u); // Halvex5.ini and the old a.sh
        // The view and timers are shared across cases. Posted work and the end timer are run off
        // here so that they do not fire into the next case's controller.
        view.RunPosted();
        timers.Advance(CUpdaterController::kEndDelayMs);
    }
}

TEST_F(UpdaterControllerTest, EachFileIsCappedAtItsAnnouncedSize) {
    SetLocalVersion("200601230");
    transport.PushBody("VERSION=200601231");
    PushSignedList(test::UpdateListBuilder()
                       .File("200601231 a.sh", std::string(10, 'a'))
                       .File("200601231 b.txt", std::string(3000, 'b')));
    downloader.files[FileUrl("a.sh")] = std::string(10, 'a');
    downloader.files[FileUrl("b.txt")] = std::string(3000, 'b');
    auto c = Make();
    c->CheckForUpdate();
    // The downloader is given each file's announced size as its cap, here 10 and 3000 bytes.
    EXPECT_EQ(downloader.caps, (std::vector<std::uint64_t>{10, 3000}));
    EXPECT_EQ(view.status.back(), "Download Completed");
    // Neither is a program: both go to the desktop, and the monitor comes back.
    EXPECT_EQ(opener.opened, (std::vector<std::string>{dir.Path() + "a.sh", dir.Path() + "b.txt"}));
    EXPECT_EQ(processes.started, std::vector<std::string>{"\"" + dir.Path() + "Halvex5.exe\""});
}

TEST_F(UpdaterControllerTest, SecondUpdaterOnTheSameFolderSaysSoAndEnds) {
    SetLocalVersion("200601230");
    PosixUpdaterLock first;
    std::string reason;
    // Another lock on the same folder is taken first, as a running updater would hold it.
    ASSERT_EQ(first.TryAcquire(dir.Path(), reason), UpdaterLock::Outcome::Acquired);
    dir.Write(".Halvex5.hvxpart-0123abcd", "the first one's download");
    auto c = Make();
    c->Start();
    // The controller reports the other updater and goes straight to Finishing, without waiting to
    // check.
    EXPECT_EQ(view.status, std::vector<std::string>{CUpdaterController::kAnotherUpdaterText});
    EXPECT_EQ(c->GetState(), State::Finishing);
    // Even after the check delay, no request is made, nothing is started, and the controller quits
    // once.
    timers.Advance(CUpdaterController::kCheckDelayMs);
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_TRUE(processes.started.empty()); // the first one brings the monitor back
    EXPECT_EQ(view.quits, 1);
    // The running updater's partial file is not touched.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + ".Halvex5.hvxpart-0123abcd"));
}

// Only names of the form dot, base name, ".hvxpart-", exactly eight lowercase hex digits and
// nothing after are removed, at any folder depth. The names kept lack the dot or the base name,
// have seven, nine or uppercase digits, or carry a suffix. The cleanup happens in Start, and the
// controller still goes on to Waiting.
TEST_F(UpdaterControllerTest, StalePartialFilesOfOursAreRemovedAtStart) {
    const char* ours[] = {".Halvex5.hvxpart-0123abcd", "sub/.x.sh.hvxpart-deadbeef",
                          "sub/deeper/.a b.hvxpart-00000000"};
    const char* notOurs[] = {"Halvex5.hvxpart-0123abcd", ".x.hvxpart-0123abc",
                             ".x.hvxpart-0123ABCD",      ".x.hvxpart-0123abcde",
                             ".hvxpart-0123abcd",        "sub/.x.hvxpart-0123abcd.txt"};
    for (const char* name : ours)
        dir.Write(name, "partial");
    for (const char* name : notOurs)
        dir.Write(name, "the user's");
    auto c = Make();
    c->Start();
    for (const char* name : ours) {
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + name)) << name;
    }
    for (const char* name : notOurs) {
        EXPECT_EQ(test::TempDir::Read(dir.Path() + name), "the user's") << name;
    }
    EXPECT_EQ(c->GetState(), State::Waiting);
}

// Cancel gives up the update, not the servers: the monitor comes back once, unless it or a
// downloaded program already runs, or another updater is at work here.
TEST_F(UpdaterControllerTest, CancelBringsTheMonitorBackOnceUnlessSomethingTookOver) {
    const std::string monitor = "\"" + dir.Path() + "Halvex5.exe\"";
    {
        SCOPED_TRACE("while waiting");
        auto c = Make();
        c->Start();
        // Cancel before the check starts the monitor once.
        c->Cancel();
        EXPECT_EQ(processes.started, std::vector<std::string>{monitor});
    }
    {
        SCOPED_TRACE("after the monitor was started for equal releases");
        processes.started.clear();
        SetLocalVersion("200601230");
        transport.PushBody("VERSION=200601230");
        auto c = Make();
        c->Start();
        timers.Advance(CUpdaterController::kCheckDelayMs);
        // The monitor was already started for equal versions, so Cancel does not start it a second
        // time.
        c->Cancel();
        EXPECT_EQ(processes.started, std::vector<std::string>{monitor});
    }
    {
        SCOPED_TRACE("after a downloaded program was started");
        processes.started.clear();
        transport.PushBody("VERSION=200601231");
        PushSignedList(test::UpdateListBuilder().File("200601231 a.sh", "#!/bin/sh\n"));
        downloader.files[FileUrl("a.sh")] = "#!/bin/sh\n";
        auto c = Make();
        c->Start();
        timers.Advance(CUpdaterController::kCheckDelayMs);
        // A downloaded program already runs, so Cancel adds no monitor start.
        c->Cancel();
        EXPECT_EQ(processes.started,
                  std::vector<std::string>{"\"" + dir.Path() + "a.sh\" \"" + dir.Path() + "\""});
    }
    {
        SCOPED_TRACE("another updater holds the folder");
        processes.started.clear();
        // Releasing the fixture's lock lets the other lock take the folder. The controller made
        // below then finds it held.
        lock.reset(); // the last updater has ended
        PosixUpdaterLock other;
        std::string reason;
        ASSERT_EQ(other.TryAcquire(dir.Path(), reason), UpdaterLock::Outcome::Acquired);
        auto c = Make();
        c->Start();
        c->Cancel();
        // With another updater holding the folder, Cancel starts nothing.
        EXPECT_TRUE(processes.started.empty());
    }
}

// The quoted command line must split back into exactly the target and the folder. The pairs
// include spaces, embedded quotes, backslashes before a quote, a tab and trailing backslashes.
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

// The version answer is newer, but the list request fails (code 7). The connection error then goes
// to the file name line. The second request went to the list, and the end timer starts once posted
// work runs.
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

// When the worker cannot start, the thread error is shown once and the state is Stuck. No timer
// ends it even after 60 s; only Cancel quits.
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

// Cancel during the wait quits at once and stops the check timer, so no request follows even 10 s
// later.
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

/*
 * Integration tests that drive the updater controller end to end against a local fake HTTP server,
 * using the real curl transport and downloader, the OpenSSL signature and hash checks and real
 * process launching, all under a manual timer host. Each test serves version.ini, a signed
 * files.ini and the listed files under v5/. It then builds a controller, advances the check timer,
 * waits for the worker's task posted to the view and advances the end timer. ThreadSafeView keeps
 * status, file-name and progress text under a mutex, so calls from the worker and reads from the
 * test thread can interleave. Results are checked through the view's records, the fake server's
 * request log, the files left in the install directory and the marker logs that launched scripts
 * write.
 */
#include "../../unit/updater/UpdaterFakes.h"
#include "FakeServer.h"
#include "UpdateListSigning.h"
#include "core/common/ManualTimerHost.h"
#include "core/config/ProfileStore.h"
#include "core/updater/CUpdaterController.h"
#include "core/updater/ThreadWorkerLauncher.h"
#include "platform/posix/CurlFileDownloader.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/OpenSslEd25519Verifier.h"
#include "platform/posix/OpenSslSha256Hasher.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixUpdaterLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The dialog as the controller sees it, safe to call from the worker thread. Tasks posted to
// the user-interface thread wait until the test runs them.
class ThreadSafeView : public UpdaterView {
public:
    void SetStatusText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_status.push_back(text);
    }
    void SetFileNameText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_fileNames.push_back(text);
    }
    // Progress text goes into the same list as ordinary status lines. StatusWithoutProgress later
    // filters it back out by its "( Total size" marker.
    void UpdateProgress(const std::string& progress, int percent, const std::string&) override {
        std::lock_guard lock(m_mutex);
        m_status.push_back(progress);
        m_lastPercent = percent;
        ++m_progressCalls;
    }
    // Tasks are queued, not run, so the worker's completion only takes effect when the test calls
    // RunPostedWithin. This keeps the end of a pass on the test thread.
    void PostToUi(std::function<void()> task) override {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(task));
    }
    void ShowThreadError() override { ++threadErrors; }
    void Quit() override { ++quits; }

    // Waits until the worker has posted something, then runs it; false on time-out.
    bool RunPostedWithin(std::chrono::milliseconds timeout) {
        // Polls every 10 ms. The task is moved out under the lock and run after the lock is
        // released, so a task that calls back into the view does not block on the non-recursive
        // m_mutex.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_mutex);
                if (!m_posted.empty()) {
                    task = std::move(m_posted.front());
                    m_posted.pop_front();
                }
            }
            if (task) {
                task();
                return true;
            }
            // The deadline is checked only after an empty poll, so a 0 ms timeout still takes one
            // look at the queue, which the cancel test relies on.
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(10ms);
        }
    }
    // Returns a copy, so callers can iterate without holding the lock while the worker keeps
    // appending.
    std::vector<std::string> Status() {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    std::vector<std::string> FileNames() {
        std::lock_guard lock(m_mutex);
        return m_fileNames;
    }
    int ProgressCalls() {
        std::lock_guard lock(m_mutex);
        return m_progressCalls;
    }
    int LastPercent() {
        std::lock_guard lock(m_mutex);
        return m_lastPercent;
    }
    // Leaves only the status messages; for two downloaded files this is two "Download Completed"
    // lines, whatever progress lines came between them.
    std::vector<std::string> StatusWithoutProgress() {
        std::vector<std::string> out;
        for (auto& s : Status())
            if (s.find("( Total size") == std::string::npos)
                out.push_back(s);
        return out;
    }

    int threadErrors = 0;
    int quits = 0;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_status, m_fileNames;
    std::deque<std::function<void()>> m_posted;
    int m_progressCalls = 0;
    // Stays -1 until the first progress call, so a test can tell "no progress at all" from 0 %.
    int m_lastPercent = -1;
};

// A script that notes its name and argument in started-<name>.log of the install directory.
std::string MarkerScript(const std::string& name) {
    // The script writes its first argument into a log inside that same directory. The log
    // therefore proves both that the script ran and which directory it was given.
    return "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$1/started-" + name + ".log\"\n";
}

// Polls every 20 ms until the file exists and is non-empty, because a launched script may have
// created the file but not yet written to it. Returns false once the timeout passes.
bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout = 5s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path) && fs::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class UpdaterServerTest : public ::testing::Test {
protected:
    // Every test starts with an install directory whose ini points UPDATE_URL at the fake server
    // and records local release 200601230. The tests serve equal, higher or lower releases against
    // that value.
    void SetUp() override {
        ASSERT_TRUE(server.Ready());
        install = dir.Path() + "install/";
        fs::create_directories(install);
        ini = install + "Halvex5.ini";
        ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL", server.Base(), ini));
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", ini));
    }
    // A controller, with an updater's lock of its own as each program run has.
    void MakeController() {
        // The controller is given *lock, so it is reset first, before the old lock is replaced
        // underneath it.
        controller.reset();
        lock = std::make_unique<PosixUpdaterLock>();
        controller = std::make_unique<CUpdaterController>(
            install, ServiceAddresses::Load(install), transport, downloader, verifier, hasher,
            processes, opener, *lock, timers, view, std::make_unique<ThreadWorkerLauncher>());
        controller->Start();
    }
    // Runs the whole pass: timer 1, the worker, the end timer.
    void RunPass() {
        MakeController();
        // Advancing by the check delay fires the controller's first timer, which starts the
        // worker. The worker ends by posting to the view, so the pass is only complete once
        // RunPostedWithin has run that task.
        timers.Advance(CUpdaterController::kCheckDelayMs);
        ASSERT_TRUE(view.RunPostedWithin(20s)) << "the worker did not finish";
        // Only after the posted task has run is there an end timer to fire, and it is that timer
        // which calls Quit.
        timers.Advance(CUpdaterController::kEndDelayMs);
        EXPECT_EQ(view.quits, 1);
    }
    // files.ini and its signature, as the publisher puts them on the server.
    void ServeSignedList(const test::UpdateListBuilder& list) {
        server.Serve("v5/files.ini", list.Text());
        server.Serve("v5/files.ini.sig", list.Signature());
    }
    // Matching the quoted path field counts only requests under /v5/files/, so version.ini,
    // files.ini and files.ini.sig are not counted.
    std::vector<std::string> FileRequests() const {
        return server.RequestsWith("\"path\": \"/v5/files/");
    }
    // Finds any file anywhere under the temporary directory whose name holds ".hvxpart-". The
    // tests treat such a file as an unfinished download that a pass failed to clear.
    std::vector<std::string> LeftoverTemporaries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            if (e.path().filename().string().find(".hvxpart-") != std::string::npos)
                out.push_back(e.path().string());
        return out;
    }

    // Declared first, so it is destroyed last, after the controller and its worker.
    test::FakeServer server;
    test::TempDir dir;
    std::string install, ini;
    CurlHttpTransport transport;
    CurlFileDownloader downloader;
    // Verifies files.ini.sig against the test publisher key. A list signed with any other key is
    // refused.
    OpenSslEd25519Verifier verifier{test::kTestPublicKeyHex};
    OpenSslSha256Hasher hasher;
    PosixProcesses processes;
    // Records desktop opens instead of performing them. Its display flag decides whether a desktop
    // is present.
    test::RecordingDesktopOpener opener;
    std::unique_ptr<PosixUpdaterLock> lock;
    // No timer fires on its own; the tests advance it by the controller's delays.
    ManualTimerHost timers;
    ThreadSafeView view;
    std::unique_ptr<CUpdaterController> controller;
};

// With the server release equal to the local 200601230, the first timer alone ends the check.
// files.ini is never fetched, and the Halvex5 script in the install directory is started again, as
// monitor.log proves.
TEST_F(UpdaterServerTest, EqualReleaseRestartsTheMonitor) {
    server.Serve("v5/version.ini", "VERSION=200601230\n");
    std::ofstream(install + "Halvex5")
        << "#!/bin/sh\necho started > \"$(dirname \"$0\")/monitor.log\"\n";
    fs::permissions(install + "Halvex5", fs::perms::owner_all);
    MakeController();
    timers.Advance(CUpdaterController::kCheckDelayMs);
    EXPECT_EQ(controller->GetState(), CUpdaterController::State::Restarting);
    EXPECT_EQ(view.Status(), std::vector<std::string>{"Update completed."});
    EXPECT_TRUE(WaitForFile(install + "monitor.log"));
    EXPECT_TRUE(server.RequestsWith("/v5/files.ini").empty());
    const auto versionRequests = server.RequestsWith("/v5/version.ini");
    ASSERT_EQ(versionRequests.size(), 1u);
    // The single version request must carry the updater's identifying text.
    EXPECT_NE(versionRequests[0].find("Halvex 5 Update Check"), std::string::npos);
    timers.Advance(CUpdaterController::kEndDelayMs);
    EXPECT_EQ(view.quits, 1);
}

TEST_F(UpdaterServerTest, NewerLinesAreDownloadedAndStartedInOrder) {
    server.Serve("v5/version.ini", "VERSION=200601232\n");
    ServeSignedList(test::UpdateListBuilder()
                        .File("200601231 first.sh\r", MarkerScript("first"))
                        .File("200601232 sub/second.sh\r", MarkerScript("second")));
    server.Serve("v5/files/first.sh", MarkerScript("first"));
    server.Serve("v5/files/sub/second.sh", MarkerScript("second"));
    // The sub folder must already exist, because the updater makes no folders for listed files.
    fs::create_directories(install + "sub");
    std::ofstream(install + "first.sh") << "old program";
    RunPass();
    const auto requests = FileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("/v5/files/first.sh"), std::string::npos);
    EXPECT_NE(requests[1].find("/v5/files/sub/second.sh"), std::string::npos);
    EXPECT_EQ(view.FileNames(),
              (std::vector<std::string>{"Filename : first.sh", "Filename : sub/second.sh"}));
    EXPECT_EQ(view.StatusWithoutProgress(),
              (std::vector<std::string>{"Download Completed", "Download Completed"}));
    EXPECT_GT(view.ProgressCalls(), 0);
    // The last progress report of a finished download reaches 100.
    EXPECT_EQ(view.LastPercent(), 100);
    EXPECT_EQ(test::TempDir::Read(install + "first.sh"), MarkerScript("first"));
    EXPECT_NE(fs::status(install + "sub/second.sh").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    // Each was started with the install directory as its argument.
    ASSERT_TRUE(WaitForFile(install + "started-first.log"));
    ASSERT_TRUE(WaitForFile(install + "started-second.log"));
    EXPECT_EQ(test::TempDir::Read(install + "started-first.log"), install + "\n");
    EXPECT_EQ(test::TempDir::Read(install + "started-second.log"), install + "\n");
    EXPECT_TRUE(LeftoverTemporaries().empty());
}

// With the local release now 200601231, the equal line, the zero line, the non-numeric line and
// the older 200601229 line each give a version error. Only the two 200601240 lines are tried.
TEST_F(UpdaterServerTest, OldLinesShowVersionErrorAndFailuresShowTheCode) {
    ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601231", ini));
    // A lower release on the server is a difference too: the list is read.
    server.Serve("v5/version.ini", "VERSION=200601001\n");
    // The first Line call holds three list lines, so the list has six lines and the pass yields
    // six statuses in order.
    ServeSignedList(test::UpdateListBuilder()
                        .Line("200601231 same.sh\n000000000 zero.sh\nxxxxxxxxx text")
                        .File("200601240 missing.sh", "")
                        .File("200601240 nofolder/x.sh", MarkerScript("x"))
                        .Line("200601229 older.sh"));
    server.Serve("v5/files/nofolder/x.sh", MarkerScript("x"));
    RunPass();
    // missing.sh is listed but not served, so its status carries the server's 404. nofolder/x.sh
    // is served, but its local folder does not exist, so writing it fails.
    const std::vector<std::string> expected = {
        "Update version error.", "Update version error.", "Update version error.",
        "Download Fail :: Error = 0x00000016\n\nThe requested URL returned error: 404",
        // No folders are made for a listed file.
        "Download Fail :: Error = 0x00000002\n\nNo such file or directory",
        "Update version error."};
    EXPECT_EQ(view.StatusWithoutProgress(), expected);
    EXPECT_FALSE(fs::exists(install + "missing.sh"));
    EXPECT_TRUE(LeftoverTemporaries().empty());
}

// Names with ".." or an absolute path are refused before any request, so only good.sh is fetched.
// evil.sh is served at the server root so that a request escaping /v5/files/ would find something
// there.
TEST_F(UpdaterServerTest, NamesOutsideTheInstallFolderAreRefused) {
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    ServeSignedList(test::UpdateListBuilder()
                        .File("200601231 ../evil.sh", MarkerScript("evil"))
                        .File("200601231 /tmp/evil.sh", MarkerScript("evil"))
                        .File("200601231 good.sh", MarkerScript("good")));
    server.Serve("v5/files/good.sh", MarkerScript("good"));
    server.Serve("evil.sh", MarkerScript("evil"));
    RunPass();
    EXPECT_EQ(view.StatusWithoutProgress(),
              (std::vector<std::string>{
                  "Update refused: \"../evil.sh\" lies outside the install folder.",
                  "Update refused: \"/tmp/evil.sh\" lies outside the install folder.",
                  "Download Completed"}));
    // Nothing was written beside the install directory.
    EXPECT_FALSE(fs::exists(dir.Path() + "evil.sh"));
    const auto requests = FileRequests();
    ASSERT_EQ(requests.size(), 1u); // only good.sh was asked for
    EXPECT_NE(requests[0].find("good.sh"), std::string::npos);
    EXPECT_TRUE(WaitForFile(install + "started-good.log"));
}

// UPDATE_URL points at a port with nothing listening, so the fetch fails and the connection error
// appears where file names go.
TEST_F(UpdaterServerTest, UnreachableListShowsConnectionError) {
    ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL",
                                   "http://127.0.0.1:" + std::to_string(test::DeadPort()), ini));
    RunPass();
    EXPECT_EQ(view.FileNames(), std::vector<std::string>{"Internet connection error."});
}

// Cancels while Halvex5 is still arriving, then checks that the old file stays, no partial file is
// left and nothing is started.
TEST_F(UpdaterServerTest, CancelDuringASlowDownloadLeavesTheOldFileInPlace) {
    server.Serve("v5/version.ini", "VERSION=200601231\n");
    ServeSignedList(test::UpdateListBuilder().File("200601231 Halvex5", std::string(200000, 'N')));
    server.Serve("v5/files/Halvex5", std::string(200000, 'N'));
    server.Serve("v5/files/Halvex5.rate", "20000"); // ten seconds for the whole file
    std::ofstream(install + "Halvex5") << "OLD";
    MakeController();
    timers.Advance(CUpdaterController::kCheckDelayMs);
    // Wait until part of the file has arrived.
    const auto end = std::chrono::steady_clock::now() + 10s;
    // At least two progress calls mean bytes have arrived, while at this rate most of the file is
    // still to come.
    while (view.ProgressCalls() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_GE(view.ProgressCalls(), 2);
    const auto cancelAt = std::chrono::steady_clock::now();
    controller->Cancel();
    EXPECT_EQ(view.quits, 1);
    controller.reset(); // the program's end: waits for the worker to stop
    // The worker must stop within 4 s of the cancel, instead of running out the rest of the
    // ten-second transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelAt, 4s);
    EXPECT_EQ(test::TempDir::Read(install + "Halvex5"), "OLD");
    EXPECT_TRUE(LeftoverTemporaries().empty());
    EXPECT_FALSE(view.RunPostedWithin(0ms)); // no end timer after a cancel
    EXPECT_FALSE(fs::exists(install + "started-Halvex5.log"));
}

// Against the real server: a list the publisher did not sign, or a file that is not the one
// the signed list names, changes nothing in the install directory and starts nothing.
TEST_F(UpdaterServerTest, UnsignedListOrChangedFileUpdatesNothingAndSaysWhy) {
    const std::string first = MarkerScript("first");
    const std::string second = MarkerScript("second");
    const auto list = test::UpdateListBuilder()
                          .File("200601231 first.sh", first)
                          .File("200601231 second.sh", second);
    struct Case {
        const char* what;
        std::string listText;
        std::optional<std::string> signature; // nothing: no files.ini.sig on the server
        std::string secondServed;
        std::string status;
    };
    // A second Ed25519 key made with the openssl tool, so one case can carry a well-formed
    // signature from a key the verifier does not accept.
    const std::string otherKey = dir.Path() + "other.pem";
    ASSERT_EQ(std::system(("openssl genpkey -algorithm ed25519 -out '" + otherKey + "'").c_str()),
              0);
    const Case cases[] = {
        {"no signature", list.Text(), std::nullopt, second,
         "Update refused: the update list is not signed (files.ini.sig: HTTP 404)."},
        {"a line added after signing", list.Text() + "200601231 third.sh\n", list.Signature(),
         second,
         "Update refused: bad signature on the update list (the signature does not "
         "match the publisher's key)."},
        {"signed by another key", list.Text(), test::SignWith(otherKey, list.Text()), second,
         "Update refused: bad signature on the update list (the signature does not "
         "match the publisher's key)."},
        {"second file replaced on the server", list.Text(), list.Signature(),
         MarkerScript("evil!!"),
         "Update refused: \"second.sh\" does not match the SHA-256 the update list gives for "
         "it; nothing was updated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.Serve("v5/version.ini", "VERSION=200601231\n");
        server.Serve("v5/files.ini", c.listText);
        // The signature file is removed before each case, so a signature left by the previous case
        // cannot serve the no-signature case.
        fs::remove(server.Root() + "v5/files.ini.sig");
        if (c.signature)
            server.Serve("v5/files.ini.sig", *c.signature);
        server.Serve("v5/files/first.sh", first);
        server.Serve("v5/files/second.sh", c.secondServed);
        // first.sh is reset to OLD each round and must still read OLD after the pass. A failed
        // check on second.sh must keep first.sh from being installed as well.
        std::ofstream(install + "first.sh") << "OLD";
        // Zeroed because RunPass expects exactly one quit per pass.
        view.quits = 0;
        RunPass();
        const auto status = view.StatusWithoutProgress();
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back(), c.status);
        EXPECT_EQ(test::TempDir::Read(install + "first.sh"), "OLD");
        EXPECT_FALSE(fs::exists(install + "second.sh"));
        EXPECT_TRUE(LeftoverTemporaries().empty());
        std::this_thread::sleep_for(300ms); // room for a wrongly started script to show itself
        EXPECT_FALSE(fs::exists(install + "started-first.log"));
        EXPECT_FALSE(fs::exists(install + "started-second.log"));
        // The controller is dropped before the next case, so its worker has stopped before the
        // served files change.
        controller.reset();
    }
}

// What a pass starts, opens and leaves, and whether the monitor comes back: a program runs
// with the install directory, any other file is opened by the desktop (when there is one)
// and is not made executable, and a pass that started no program starts the monitor again.
TEST_F(UpdaterServerTest, ProgramsRunDocumentsOpenAndTheMonitorComesBackWhenNothingRan) {
    const std::string change = "Changes of this release.\n";
    struct Case {
        const char* what;
        std::string remote;               // the release file
        std::vector<std::string> entries; // listed names, each served and signed
        std::vector<std::string> missing; // listed and signed, but not on the server
        std::string cutFile;              // listed whole, served cut short
        bool unsignedList = false;        // no list and no signature at all (404)
        bool display = true;
        std::vector<std::string> started; // programs that ran
        std::vector<std::string> opened;  // files handed to the desktop
        std::vector<std::string> present; // new files in the install directory
        bool monitorBack = false;
    };
    const Case cases[] = {
        {"a program",
         "200601231",
         {"setup.sh"},
         {},
         "",
         false,
         true,
         {"setup.sh"},
         {},
         {"setup.sh"},
         false},
        {"a data file",
         "200601231",
         {"CHANGE.txt"},
         {},
         "",
         false,
         true,
         {},
         {"CHANGE.txt"},
         {"CHANGE.txt"},
         true},
        {"a data file without a display",
         "200601231",
         {"CHANGE.txt"},
         {},
         "",
         false,
         false,
         {},
         {},
         {"CHANGE.txt"},
         true},
        {"a program and a data file",
         "200601231",
         {"setup.sh", "CHANGE.txt"},
         {},
         "",
         false,
         true,
         {"setup.sh"},
         {"CHANGE.txt"},
         {"setup.sh", "CHANGE.txt"},
         false},
        {"a 404 list", "200601231", {}, {}, "", true, true, {}, {}, {}, true},
        {"a 404 file", "200601231", {}, {"setup.sh"}, "", false, true, {}, {}, {}, true},
        {"a cut file", "200601231", {}, {}, "setup.sh", false, true, {}, {}, {}, true},
        {"equal versions", "200601230", {"setup.sh"}, {}, "", false, true, {}, {}, {}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh install directory, case-1, case-2 and so on, with its own ini and
        // its own Halvex5 monitor script.
        install = dir.Path() + "case-" + std::to_string(++n) + "/";
        fs::create_directories(install);
        ASSERT_TRUE(
            WriteProfileString("Halvex", "UPDATE_URL", server.Base(), install + "Halvex5.ini"));
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", install + "Halvex5.ini"));
        std::ofstream(install + "Halvex5")
            << "#!/bin/sh\necho started > \"$(dirname \"$0\")/started-monitor.log\"\n";
        fs::permissions(install + "Halvex5", fs::perms::owner_all);
        // The whole v5 tree is removed, so no file or signature from an earlier case is served.
        fs::remove_all(server.Root() + "v5");
        server.Serve("v5/version.ini", "VERSION=" + c.remote + "\n");
        auto contents = [&](const std::string& name) {
            return name == "CHANGE.txt" ? change : MarkerScript(name);
        };
        test::UpdateListBuilder list;
        for (const auto& name : c.entries) {
            list.File("200601231 " + name, contents(name));
            server.Serve("v5/files/" + name, contents(name));
        }
        for (const auto& name : c.missing)
            list.File("200601231 " + name, contents(name));
        // The cut file is listed with its whole contents but served as only its first 12 bytes, so
        // its hash cannot match.
        if (!c.cutFile.empty()) {
            list.File("200601231 " + c.cutFile, contents(c.cutFile));
            server.Serve("v5/files/" + c.cutFile, contents(c.cutFile).substr(0, 12));
        }
        if (!c.unsignedList)
            ServeSignedList(list);
        opener.display = c.display;
        opener.opened.clear();
        view.quits = 0;
        // With equal releases no worker runs and nothing is posted, so RunPass would time out. The
        // two timers are advanced directly instead.
        if (c.remote == "200601230") {
            MakeController();
            timers.Advance(CUpdaterController::kCheckDelayMs);
            timers.Advance(CUpdaterController::kEndDelayMs);
        } else {
            RunPass();
        }
        EXPECT_EQ(view.quits, 1);

        if (c.monitorBack) {
            EXPECT_TRUE(WaitForFile(install + "started-monitor.log"));
        }
        for (const auto& name : c.started) {
            EXPECT_TRUE(WaitForFile(install + "started-" + name + ".log")) << name;
        }
        std::vector<std::string> opened;
        for (const auto& name : c.opened)
            opened.push_back(install + name);
        EXPECT_EQ(opener.opened, opened);
        for (const auto& name : c.present) {
            ASSERT_TRUE(fs::exists(install + name)) << name;
            // A listed file counts as a program exactly when the case expects it to run, and only
            // then must it carry the owner execute bit.
            const bool program =
                std::find(c.started.begin(), c.started.end(), name) != c.started.end();
            EXPECT_EQ((fs::status(install + name).permissions() & fs::perms::owner_exec) !=
                          fs::perms::none,
                      program)
                << name;
        }
        EXPECT_TRUE(LeftoverTemporaries().empty());
        // Whatever should not run has had the time the others needed to show themselves.
        std::this_thread::sleep_for(300ms);
        if (!c.monitorBack) {
            EXPECT_FALSE(fs::exists(install + "started-monitor.log"));
        }
        for (const char* name : {"setup.sh", "CHANGE.txt"})
            if (std::find(c.started.begin(), c.started.end(), name) == c.started.end()) {
                EXPECT_FALSE(fs::exists(install + "started-" + name + ".log")) << name;
            }
        // Counts the install directory's entries other than the started- logs.
        std::size_t files = 0;
        for (const auto& e : fs::directory_iterator(install))
            if (e.path().filename().string().rfind("started-", 0) != 0)
                ++files;
        // Halvex5.ini, Halvex5, the updater's lock and the new files.
        EXPECT_EQ(files, 3 + c.present.size());
        controller.reset();
    }
}

} // namespace
} // namespace hvx

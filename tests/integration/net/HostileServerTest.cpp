// The Internet clients against a server that misbehaves on purpose (hostile_server.py): a body
// that never ends, a Content-Length of 1 TiB, a trickle of 2 bytes a second. Each client runs
// in its own process under an address-space limit and must end with a readable reason.
#include "../../unit/updater/UpdaterFakes.h"
#include "ChildProcess.h"
#include "TempDir.h"
#include "UpdateListSigning.h"
#include "core/common/ManualTimerHost.h"
#include "core/config/ProfileStore.h"
#include "core/net/CHttpClient.h"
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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Address space the child clients may use. The monitor's client under an endless reply took
// gigabytes before the reply limit; a healthy one stays far below this.
constexpr int kClientLimitMb = 256;
// HVX_Update is a Qt program: its libraries and thread arenas reserve more address space.
constexpr int kUpdaterLimitKb = 1024 * 1024;

// The update list of its /dl-MODE/ servers, signed with the tests' key: one file big.bin of
// 100000 bytes.
constexpr std::uint64_t kListedBytes = 100000;

class HostileServer {
public:
    HostileServer() {
        const auto list =
            test::UpdateListBuilder().File("999999999 big.bin", std::string(kListedBytes, 'x'));
        m_dir.Write("list/files.ini", list.Text());
        m_dir.Write("list/files.ini.sig", list.Signature());
        m_process = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{
                "/usr/bin/python3", HALVEX_TEST_DATA "/integration/net/hostile_server.py",
                "--port-file", m_dir.File("port"), "--list-dir", m_dir.File("list")},
            std::vector<std::string>{}, m_dir.File("server.stderr"));
        for (int i = 0; i < 1000 && m_port == 0; ++i) {
            std::ifstream in(m_dir.File("port"));
            if (!(in >> m_port))
                std::this_thread::sleep_for(20ms);
        }
    }
    bool Ready() const { return m_port > 0; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    test::TempDir m_dir{"halvex-hostile"};
    std::unique_ptr<test::ChildProcess> m_process;
    int m_port = 0;
};

// Runs a shell command line to its end (bounded by `timeout`), returning its exit code and
// its standard output as "key: value" lines.
struct CommandResult {
    int exitCode = -1;
    std::map<std::string, std::string> fields;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return result;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        result.output += line;
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const auto colon = text.find(": ");
        if (colon != std::string::npos)
            result.fields[text.substr(0, colon)] = text.substr(colon + 2);
    }
    const int status = pclose(pipe.release());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string Client() {
    return "timeout -s KILL 60 " HALVEX_BIN_DIR "/hostile_client " + std::to_string(kClientLimitMb);
}

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Ready()); }
    HostileServer server;
    test::TempDir dir{"halvex-hostile-test"};
};

TEST_F(HostileServerTest, MonitorClientRefusesEndlessAndHugeRepliesAndKeepsThePreviousOne) {
    for (const char* mode : {"endless", "huge"}) {
        SCOPED_TRACE(mode);
        auto r = RunCommand(Client() + " fetch " + server.Url("/small/x") + " " +
                            server.Url(std::string("/") + mode + "/x"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.fields["first"], "VERSION=200601230");
        EXPECT_EQ(r.fields["hostile"], "null");
        EXPECT_EQ(r.fields["error"], std::to_string(CHttpClient::kReplyTooLarge) + " " +
                                         CHttpClient::kReplyTooLargeText);
        EXPECT_EQ(r.fields["kept"], "VERSION=200601230");
        std::printf("[ figures  ] %s reply: peak resident memory %s kB\n", mode,
                    r.fields["peak_kb"].c_str());
    }
}

TEST_F(HostileServerTest, ReplyOfExactlyTheLimitIsTakenOneByteMoreIsNot) {
    CurlHttpTransport transport;
    CHttpClient http(transport);
    const std::size_t limit = CHttpClient::kMaxReplyBytes;
    for (const char* mode : {"/sized/", "/sized-nolength/"}) {
        SCOPED_TRACE(mode);
        const char* body = http.Fetch(server.Url(mode + std::to_string(limit)).c_str());
        ASSERT_NE(body, nullptr) << http.LastErrorText();
        EXPECT_EQ(std::strlen(body), limit);
        EXPECT_EQ(http.Fetch(server.Url(mode + std::to_string(limit + 1)).c_str()), nullptr);
        EXPECT_EQ(http.LastError(), CHttpClient::kReplyTooLarge);
        EXPECT_EQ(std::strlen(body), limit); // the previous body is kept
    }
}

TEST_F(HostileServerTest, TricklingDownloadGivesUpAndRemovesItsPartialFile) {
    const std::string file = dir.File("big.bin");
    const auto start = std::chrono::steady_clock::now();
    // A window of 3 s instead of the program's 60 s keeps the test short.
    auto r = RunCommand(Client() + " download " + server.Url("/trickle/big.bin") + " " + file +
                        " 3 1024");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.fields["code"], std::to_string(28)) << r.output; // operation timed out
    EXPECT_NE(r.fields["text"].find("too slow"), std::string::npos) << r.output;
    EXPECT_EQ(r.fields["file"], "absent");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// The updater's own limit on a slow download (1024 bytes a second): a download just below
// it gives up, one just above it arrives whole. (The 3 s window instead of the updater's 60 s
// keeps the test short; the rate is the one the updater uses.) A limit set too low lets the
// first through, one set too high stops the second.
TEST_F(HostileServerTest, SlowDownloadLimitLiesBetween800And1400BytesASecond) {
    const std::string slow = dir.File("slow.bin");
    auto r = RunCommand(Client() + " download " + server.Url("/rate/800/12/100000") + " " + slow +
                        " 3 default");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.fields["code"], std::to_string(28)) << r.output; // too slow
    EXPECT_EQ(r.fields["file"], "absent");

    const std::string fast = dir.File("fast.bin");
    r = RunCommand(Client() + " download " + server.Url("/rate/1400/7/8400") + " " + fast +
                   " 3 default");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.fields["code"], "0") << r.output;
    EXPECT_EQ(r.fields["file"], "present");
    EXPECT_EQ(fs::exists(fast) ? fs::file_size(fast) : 0u, 8400u);
}

// Runs `inner` in a private mount namespace with a tmpfs of `sizeKb` mounted on `mountPoint`,
// so a full disk can be had without touching the machine's file systems.
std::string OnSmallDisk(const std::string& mountPoint, int sizeKb, const std::string& inner) {
    return "unshare -m --propagation private sh -c 'mount -t tmpfs -o size=" +
           std::to_string(sizeKb) + "k tmpfs \"" + mountPoint + "\" && " + inner + "'";
}

TEST_F(HostileServerTest, DownloadOntoAFullDiskGivesUpWithTheSystemsReason) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    fs::create_directories(dir.File("disk"));
    const std::string file = dir.File("disk") + "/big.bin";
    for (const char* mode : {"endless", "huge"}) {
        SCOPED_TRACE(mode);
        auto r = RunCommand(OnSmallDisk(dir.File("disk"), 2048,
                                        Client() + " download " +
                                            server.Url(std::string("/") + mode + "/big.bin") + " " +
                                            file + " 60 1024"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.fields["code"], "23") << r.output; // write error
        EXPECT_EQ(r.fields["text"], "cannot write " + file + ": No space left on device");
        EXPECT_EQ(r.fields["file"], "absent");
    }
}

// The updater's controller with the real transport and downloader.
class RecordingUpdaterView : public UpdaterView {
public:
    void SetStatusText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_status.push_back(text);
    }
    void SetFileNameText(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_fileNames.push_back(text);
    }
    void UpdateProgress(const std::string&, int, const std::string&) override {}
    void PostToUi(std::function<void()> task) override {
        std::lock_guard lock(m_mutex);
        m_posted = std::move(task);
    }
    void ShowThreadError() override {}
    void Quit() override {}
    bool WaitForPost(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(m_mutex);
                if (m_posted)
                    return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    std::vector<std::string> Status() {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    std::vector<std::string> FileNames() {
        std::lock_guard lock(m_mutex);
        return m_fileNames;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_status, m_fileNames;
    std::function<void()> m_posted;
};

TEST_F(HostileServerTest, UpdaterRefusesAnEndlessOrHugeUpdateList) {
    for (const char* mode : {"endless", "huge"}) {
        SCOPED_TRACE(mode);
        const std::string install = dir.File(mode) + "/";
        fs::create_directories(install);
        ServiceAddresses addresses;
        addresses.SetUpdateBase(server.Url(std::string("/") + mode));
        CurlHttpTransport transport;
        CurlFileDownloader downloader;
        const OpenSslEd25519Verifier verifier(test::kTestPublicKeyHex);
        const OpenSslSha256Hasher hasher;
        PosixProcesses processes;
        ManualTimerHost timers;
        RecordingUpdaterView view;
        test::RecordingDesktopOpener opener;
        PosixUpdaterLock lock;
        CUpdaterController controller(install, addresses, transport, downloader, verifier, hasher,
                                      processes, opener, lock, timers, view,
                                      std::make_unique<ThreadWorkerLauncher>());
        controller.Start();
        timers.Advance(CUpdaterController::kCheckDelayMs);
        ASSERT_TRUE(view.WaitForPost(40s)) << "the update pass did not end";
        EXPECT_EQ(view.FileNames(), std::vector<std::string>{"Internet connection error."});
        EXPECT_EQ(view.Status(), std::vector<std::string>{CUpdaterController::kListTooLargeText});
    }
}

// The updater against an update file that never ends (with or without a Content-Length of
// 1 TiB): the download stops at the 100000 bytes the signed list gives, the partial file is
// removed and nothing is put in place.
TEST_F(HostileServerTest, UpdaterStopsAnEndlessUpdateFileAtItsListedSize) {
    for (const char* mode : {"dl-endless", "dl-huge"}) {
        SCOPED_TRACE(mode);
        const std::string install = dir.File(std::string("capped-") + mode) + "/";
        fs::create_directories(install);
        ServiceAddresses addresses;
        addresses.SetUpdateBase(server.Url(std::string("/") + mode));
        CurlHttpTransport transport;
        CurlFileDownloader downloader;
        const OpenSslEd25519Verifier verifier(test::kTestPublicKeyHex);
        const OpenSslSha256Hasher hasher;
        PosixProcesses processes;
        ManualTimerHost timers;
        RecordingUpdaterView view;
        test::RecordingDesktopOpener opener;
        PosixUpdaterLock lock;
        CUpdaterController controller(install, addresses, transport, downloader, verifier, hasher,
                                      processes, opener, lock, timers, view,
                                      std::make_unique<ThreadWorkerLauncher>());
        controller.Start();
        timers.Advance(CUpdaterController::kCheckDelayMs);
        ASSERT_TRUE(view.WaitForPost(40s)) << "the update pass did not end";
        EXPECT_EQ(view.FileNames(), std::vector<std::string>{"Filename : big.bin"});
        EXPECT_EQ(view.Status(),
                  std::vector<std::string>{
                      "Update refused: \"big.bin\" is larger than the 100000 bytes the update "
                      "list gives for it; nothing was updated."});
        for (const auto& e : fs::directory_iterator(install)) {
            EXPECT_EQ(e.path().filename(), PosixUpdaterLock::kFileName) << "a file stayed";
        }
    }
}

// An endless body, or one announced with 1 TiB, stops at the cap the update list gives, long
// before the 2 MB disk is full; a file of exactly the cap arrives whole.
TEST_F(HostileServerTest, DownloadStopsAtItsCapAndRemovesItsPartialFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    fs::create_directories(dir.File("capdisk"));
    const std::string file = dir.File("capdisk") + "/big.bin";
    struct Case {
        std::string path;
        const char* code;
        const char* fileState;
    };
    const Case cases[] = {
        {"/endless/big.bin", "63", "absent"},       {"/huge/big.bin", "63", "absent"},
        {"/sized-nolength/100001", "63", "absent"}, {"/sized/100001", "63", "absent"},
        {"/sized/100000", "0", "present"},          {"/sized-nolength/100000", "0", "present"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = RunCommand(OnSmallDisk(dir.File("capdisk"), 2048,
                                        Client() + " download " + server.Url(c.path) + " " + file +
                                            " 60 1024 100000"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.fields["code"], c.code) << r.output;
        if (std::string(c.code) != "0") {
            EXPECT_EQ(r.fields["text"], "the file is larger than 100000 bytes");
        }
        EXPECT_EQ(r.fields["file"], c.fileState);
    }
}

// HVX_Update itself (built to trust the tests' key), under `ulimit -v`, against an endless
// list and an endless download onto a disk of 4 MB: it ends on its own with exit code 0 and
// leaves no partial file.
TEST_F(HostileServerTest, UpdaterProgramStaysWithinItsMemoryAndEnds) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    for (const char* mode : {"endless", "huge", "dl-endless"}) {
        SCOPED_TRACE(mode);
        const std::string install = dir.File(std::string("install-") + mode);
        fs::create_directories(install);
        const std::string listing = dir.File(std::string("listing-") + mode);
        // Prepared outside the small disk, copied onto it inside the namespace.
        const std::string stage = dir.File(std::string("stage-") + mode);
        fs::create_directories(stage);
        fs::copy_file(HALVEX_BIN_DIR "/HVX_Update_testkey", stage + "/HVX_Update");
        ASSERT_TRUE(WriteProfileString("Halvex", "VERSION", "200601230", stage + "/Halvex5.ini"));
        ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL", server.Url(std::string("/") + mode),
                                       stage + "/Halvex5.ini"));
        const auto start = std::chrono::steady_clock::now();
        const std::string run = "cp -a \"" + stage + "/.\" \"" + install + "/\" && (ulimit -v " +
                                std::to_string(kUpdaterLimitKb) +
                                " && QT_QPA_PLATFORM=offscreen timeout -s KILL 90 \"" + install +
                                "/HVX_Update\" 2>/dev/null); rc=$?; ls -A \"" + install +
                                "\" > \"" + listing + "\"; exit $rc";
        // The program itself and 4 MB for the download.
        const int diskKb =
            static_cast<int>(fs::file_size(HALVEX_BIN_DIR "/HVX_Update_testkey") / 1024) + 4096;
        auto r = RunCommand(OnSmallDisk(install, diskKb, run));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
        std::vector<std::string> left;
        std::istringstream lines(test::TempDir::Read(listing));
        for (std::string line; std::getline(lines, line);)
            left.push_back(line);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left,
                  (std::vector<std::string>{".HVX_Update.lock", "HVX_Update", "Halvex5.ini"}));
    }
}

} // namespace
} // namespace hvx

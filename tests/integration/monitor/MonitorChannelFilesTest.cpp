// The files of the monitor's single-instance channel: the lock file that names its holder
// (a gone holder's lock is taken at once, a live one's never), and the listening socket
// that only its owner reaches.
#include "ChildProcess.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "UnprivilegedRun.h"

#include "platform/posix/PosixLockFile.h"
#include "platform/posix/UnixListeningSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace hvx {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::TempDir;

std::string HostName() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A pid that no process has now: a child that has ended and was reaped.
pid_t EndedPid() {
    ChildProcess child({"/bin/true"}, {});
    EXPECT_TRUE(child.Wait(10s).has_value());
    return child.Pid();
}

// Connects to the socket at `path`; the descriptor, or -1 with errno set.
int Connect(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

TEST(ChannelLockFile, IsTakenWhenFreeNamesItsHolderAndGoesWithIt) {
    TempDir dir("halvex-lock");
    const std::string path = dir.File("channel.lock");
    std::string reason;
    {
        PosixLockFile lock(path);
        ASSERT_EQ(lock.TryLock(reason), PosixLockFile::Outcome::Locked) << reason;
        // Pid, program and host, one a line: what other readers take the holder from.
        const std::vector<std::string> lines = Lines(path);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::to_string(::getpid()));
        EXPECT_EQ(lines[1], PosixLockFile::ThisProgramName());
        EXPECT_EQ(lines[1], "monitor_channel_files_tests");
        EXPECT_EQ(lines[2], HostName());
        EXPECT_TRUE(lock.NamesThisProcess());

        // Held by a live process of the program it names: a second taker is refused.
        PosixLockFile second(path);
        EXPECT_EQ(second.TryLock(reason), PosixLockFile::Outcome::HeldByAnother);
        EXPECT_FALSE(second.IsLocked());
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the lock goes with its holder";

    // A folder that cannot hold the lock says why.
    PosixLockFile nowhere(dir.File("no folder/channel.lock"));
    EXPECT_EQ(nowhere.TryLock(reason), PosixLockFile::Outcome::Failed);
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
}

TEST(ChannelLockFile, AGoneHoldersLockIsTakenAndALiveOnesIsNot) {
    ChildProcess sleeper({"/bin/sleep", "120"}, {});
    ASSERT_TRUE(sleeper.Started());
    const std::string pid = std::to_string(sleeper.Pid());
    const std::string host = HostName();
    struct Case {
        const char* what;
        std::string content;
        bool taken;
    };
    const Case cases[] = {
        {"a holder that ended", std::to_string(EndedPid()) + "\nsleep\n" + host + "\n", true},
        {"a live holder of the program named", pid + "\nsleep\n" + host + "\n", false},
        {"a live pid of another program (reused)", pid + "\nHalvex5-monitor\n" + host + "\n", true},
        {"a live holder that names no program", pid + "\n\n" + host + "\n", false},
        {"a holder of another host", std::to_string(EndedPid()) + "\nsleep\nelsewhere\n", false},
        {"a file that names no pid", "not a pid\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("halvex-lock");
        const std::string path = dir.Write("channel.lock", c.content);
        PosixLockFile lock(path);
        std::string reason;
        EXPECT_EQ(lock.TryLock(reason),
                  c.taken ? PosixLockFile::Outcome::Locked : PosixLockFile::Outcome::HeldByAnother)
            << reason;
        const std::vector<std::string> lines = Lines(path);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0] == std::to_string(::getpid()), c.taken) << lines[0];
    }
}

TEST(ChannelLockFile, AFormerHolderLeavesTheLockOfTheOneThatTookItOver) {
    TempDir dir("halvex-lock");
    const std::string path = dir.File("channel.lock");
    std::string reason;
    PosixLockFile former(path);
    ASSERT_EQ(former.TryLock(reason), PosixLockFile::Outcome::Locked) << reason;
    // A holder that does not answer is taken over: its file is removed, a new one made.
    PosixLockFile taker(path);
    ASSERT_TRUE(taker.RemoveFile());
    ASSERT_EQ(taker.TryLock(reason), PosixLockFile::Outcome::Locked) << reason;
    former.Unlock();
    EXPECT_TRUE(std::filesystem::exists(path)) << "the former holder removed the new lock";
    taker.Unlock();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ChannelSocket, ListensForItsOwnerInPlaceOfADeadListenersSocket) {
    TempDir dir("halvex-socket");
    const std::string path = dir.File("channel.socket");
    {
        // A listener killed before it could remove its socket file.
        const UniqueFd dead(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::bind(dead.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  0);
        ASSERT_EQ(::listen(dead.Get(), 1), 0);
    }
    ASSERT_TRUE(std::filesystem::is_socket(path));
    ASSERT_EQ(Connect(path), -1) << "a dead listener's socket accepts nothing";

    UnixListeningSocket socket(path);
    std::string reason;
    ASSERT_TRUE(socket.Listen(reason)) << reason;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(socket.FileIsOurs());
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path())->path().filename(), "channel.socket")
        << "nothing else is left in the folder";

    const int client = Connect(path);
    ASSERT_GE(client, 0) << std::strerror(errno);
    pollfd p{socket.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    const UniqueFd accepted = socket.Accept();
    EXPECT_TRUE(accepted.Valid());
    EXPECT_FALSE(socket.Accept().Valid()) << "one connection waited, not two";
    ::close(client);

    // Removed, then replaced by something else: neither is its file any more, and its end
    // leaves the other one's file alone.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_FALSE(socket.FileIsOurs());
    dir.Write("channel.socket", "another listener's");
    EXPECT_FALSE(socket.FileIsOurs());
    socket.Close();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(ChannelSocket, SaysWhyItCannotListen) {
    TempDir dir("halvex-socket");
    const std::string path = dir.File("channel.socket");
    std::filesystem::create_directories(path + "/in the way");
    UnixListeningSocket socket(path);
    std::string reason;
    EXPECT_FALSE(socket.Listen(reason));
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_FALSE(socket.IsListening());
    EXPECT_TRUE(std::filesystem::is_directory(path + "/in the way"));

    UnixListeningSocket tooLong(dir.File(std::string(200, 'x')));
    EXPECT_FALSE(tooLong.Listen(reason));
    EXPECT_EQ(reason, "the path is too long for a local socket");
}

// What another user's connect does, run through setpriv: prints "refused" when the socket
// cannot be reached, "closed" when it connected and was closed unanswered, "open" when it
// was let in.
const char* kPeerScript = R"(
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(5)
try:
    s.connect(sys.argv[1])
except PermissionError:
    print("refused"); sys.exit(0)
try:
    print("closed" if s.recv(100) == b"" else "answered")
except ConnectionResetError:
    print("closed")
except socket.timeout:
    print("open")
)";

TEST(ChannelSocket, AnotherUserIsKeptOut) {
    if (::geteuid() != 0)
        GTEST_SKIP() << test::kSkipNotRoot << "switching users needs root";
    TempDir dir("halvex-socket");
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    const std::string path = dir.File("channel.socket");
    UnixListeningSocket socket(path);
    std::string reason;
    ASSERT_TRUE(socket.Listen(reason)) << reason;
    // Accepts whatever connects, and keeps what it was handed open until the peers are done.
    std::atomic<bool> done{false};
    std::vector<UniqueFd> accepted;
    std::thread acceptor([&] {
        while (!done) {
            pollfd p{socket.Fd(), POLLIN, 0};
            if (::poll(&p, 1, 50) == 1)
                accepted.push_back(socket.Accept());
        }
    });
    const auto peer = [&] {
        const std::string out = dir.File("peer.out");
        ChildProcess child({"/usr/bin/setpriv", "--reuid=" + std::to_string(test::kNobodyUid),
                            "--regid=" + std::to_string(test::kNobodyGid), "--clear-groups",
                            "/usr/bin/python3", "-c", kPeerScript, path},
                           {}, out, out);
        EXPECT_EQ(child.Wait(30s).value_or(-1), 0) << TempDir::Read(out);
        return TempDir::Read(out);
    };
    // The file's mode keeps another user from connecting at all.
    EXPECT_EQ(peer(), "refused\n");
    // And where the mode was opened up, its connection is closed unanswered.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(peer(), "closed\n");
    done = true;
    acceptor.join();
}

} // namespace
} // namespace hvx

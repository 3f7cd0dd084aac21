// The kernel event sources themselves: a process's end, a file put in place and removed,
// and readiness notes, which count only from the process they were meant for.
#include "TempDir.h"

#include "platform/posix/LinuxServerEventSources.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hvx;
using hvx::test::TempDir;

namespace {

bool Readable(int fd, int timeoutMs = 5000) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// Sends `text` to a NOTIFY_SOCKET address as a server would ("@name": abstract).
bool SendNote(const std::string& address, const std::string& text) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || address.size() < 2 || address[0] != '@')
        return false;
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path + 1, address.data() + 1, address.size() - 1);
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + address.size());
    const bool sent =
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&where),
                 size) == ssize_t(text.size());
    ::close(fd);
    return sent;
}

std::vector<ServerEvent::Kind> Kinds(const std::vector<ServerEvent>& events) {
    std::vector<ServerEvent::Kind> kinds;
    for (const auto& e : events)
        kinds.push_back(e.kind);
    return kinds;
}

using K = ServerEvent::Kind;

TEST(LinuxEventSources, AProcessEndIsToldOnce) {
    LinuxServerEventSources sources;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    auto source = sources.WatchProcess(child);
    ASSERT_TRUE(source);
    EXPECT_FALSE(Readable(source->Fd(), 100)) << "it still runs";
    ::kill(child, SIGKILL);
    ASSERT_TRUE(Readable(source->Fd()));
    EXPECT_EQ(Kinds(source->Take()), std::vector<K>{K::ProcessEnded});
    EXPECT_TRUE(source->Take().empty()) << "said once";
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(sources.WatchProcess(child)) << "a process that has gone cannot be watched";
}

TEST(LinuxEventSources, TheWatchedFileIsSeenPutInPlaceAndRemoved) {
    TempDir dir("halvex-events");
    LinuxServerEventSources sources;
    auto source = sources.WatchFile(dir.File("httpd.pid"));
    ASSERT_TRUE(source);
    // Another file of the folder says nothing.
    dir.Write("error.log", "x");
    // Written under another name, then renamed into place.
    dir.Write("httpd.pid.tmp", "4711\n");
    ASSERT_EQ(std::rename(dir.File("httpd.pid.tmp").c_str(), dir.File("httpd.pid").c_str()), 0);
    ASSERT_TRUE(Readable(source->Fd()));
    EXPECT_EQ(Kinds(source->Take()), std::vector<K>{K::FileReady});
    ASSERT_EQ(std::remove(dir.File("httpd.pid").c_str()), 0);
    ASSERT_TRUE(Readable(source->Fd()));
    EXPECT_EQ(Kinds(source->Take()), std::vector<K>{K::FileRemoved});
    EXPECT_FALSE(sources.WatchFile(dir.File("missing/httpd.pid"))) << "no such folder";
}

TEST(LinuxEventSources, ReadinessNotesCountOnlyFromTheServerLaunched) {
    LinuxServerEventSources sources;
    std::string address;
    auto source = sources.OpenNotifySocket(address);
    ASSERT_TRUE(source);
    ASSERT_EQ(address.substr(0, 15), "@halvex-notify-");
    std::string second;
    auto other = sources.OpenNotifySocket(second);
    ASSERT_TRUE(other);
    EXPECT_NE(second, address) << "each launch has a socket of its own";

    // Before the sender is known, and from any other process: not heard.
    ASSERT_TRUE(SendNote(address, "READY=1"));
    ASSERT_TRUE(Readable(source->Fd()));
    EXPECT_TRUE(source->Take().empty());
    source->AcceptSender(::getpid() + 1);
    ASSERT_TRUE(SendNote(address, "READY=1"));
    ASSERT_TRUE(Readable(source->Fd()));
    EXPECT_TRUE(source->Take().empty());

    // From the server itself: each line of a note, unknown ones left out.
    source->AcceptSender(::getpid());
    ASSERT_TRUE(SendNote(address, "STATUS=Taking your SQL requests now...\nMAINPID=1\nREADY=1"));
    ASSERT_TRUE(SendNote(address, "STOPPING=1\nSTATUS=Shutdown in progress"));
    ASSERT_TRUE(Readable(source->Fd()));
    const auto events = source->Take();
    EXPECT_EQ(Kinds(events), (std::vector<K>{K::Status, K::Ready, K::Stopping, K::Status}));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text, "Taking your SQL requests now...");
    EXPECT_EQ(events[3].text, "Shutdown in progress");
}

} // namespace

// The monitor's single-instance channel in this process, on the event loop of the test:
// a second channel finds the first and hands it its command, a peer that has sent all it
// will send still gets its answers, a watcher that stops reading is dropped, and a
// channel that was taken over leaves its successor's files alone.
#include "TempDir.h"

#include "host/SingleInstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hvx {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// Runs the event loop until `ready` holds or 20 s have passed.
template <typename Ready> bool PumpUntil(Ready ready) {
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs `work` on a thread of its own while the event loop runs here, and returns its result.
template <typename Work> auto WhilePumping(Work work) {
    auto result = std::async(std::launch::async, work);
    EXPECT_TRUE(PumpUntil([&] { return result.wait_for(0ms) == std::future_status::ready; }));
    return result.get();
}

int Connect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", qPrintable(path));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What arrives on `fd` until the peer closes, "(open)" appended when it is still open after
// `timeout`.
std::string ReadToEnd(int fd, std::chrono::milliseconds timeout) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) != 1)
            return got + "(open)";
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return got;
        got.append(buffer, std::size_t(n));
    }
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

class SingleInstanceChannelTest : public ::testing::Test {
protected:
    TempDir m_runtime{"halvex-channel"};
    QString Dir() const { return QString::fromStdString(m_runtime.Path()).chopped(1); }
};

TEST_F(SingleInstanceChannelTest, ASecondChannelFindsTheFirstAndHandsItItsCommand) {
    SingleInstanceChannel first(Dir(), "stem");
    std::vector<int> received;
    QObject::connect(&first, &SingleInstanceChannel::commandReceived,
                     [&](int command) { received.push_back(command); });
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(first.IsListening());
    EXPECT_EQ(FirstLine(first.LockPath().toStdString()), std::to_string(::getpid()));
    struct stat st {};
    ASSERT_EQ(::lstat(qPrintable(first.SocketPath()), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    SingleInstanceChannel second(Dir(), "stem");
    EXPECT_FALSE(second.Acquire()) << "the first one answers";
    EXPECT_TRUE(WhilePumping([&] { return second.SendCommand(130); }));
    EXPECT_TRUE(PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{130});

    first.Release();
    EXPECT_FALSE(std::filesystem::exists(first.LockPath().toStdString()));
    EXPECT_FALSE(std::filesystem::exists(first.SocketPath().toStdString()));
    EXPECT_FALSE(WhilePumping([&] { return second.SendCommand(130, 300); }));
    EXPECT_TRUE(second.Acquire()) << "a released channel is free at once";
}

TEST_F(SingleInstanceChannelTest, APeerThatHasSentAllItWillStillGetsItsAnswers) {
    SingleInstanceChannel channel(Dir(), "stem");
    ASSERT_TRUE(channel.Acquire());
    const int fd = Connect(channel.SocketPath());
    ASSERT_GE(fd, 0);
    const std::string requests = "130\nbogus\n";
    ASSERT_EQ(::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL), ssize_t(requests.size()));
    ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
    EXPECT_EQ(WhilePumping([&] { return ReadToEnd(fd, 10s); }), "ok\nerror unknown request\n");
    ::close(fd);
}

TEST_F(SingleInstanceChannelTest, AWatcherThatStopsReadingIsDroppedNotBufferedWithoutEnd) {
    SingleInstanceChannel channel(Dir(), "stem");
    channel.SetRequestHandler([](std::string_view request) {
        MonitorRequestHandler::Reply reply;
        reply.line = request == "watch" ? "ok" : "error unknown request";
        reply.watch = request == "watch";
        return reply;
    });
    ASSERT_TRUE(channel.Acquire());
    const int fd = Connect(channel.SocketPath());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "watch\n", 6, MSG_NOSIGNAL), 6);
    char ok[3] = {};
    ASSERT_TRUE(PumpUntil([&] { return ::recv(fd, ok, 3, MSG_DONTWAIT) == 3; }));
    EXPECT_EQ(std::string(ok, 3), "ok\n");

    // The watcher reads nothing while 4 MiB of lines are pushed to it.
    const std::string line(64 * 1024 - 1, 'x');
    constexpr int kLines = 64;
    for (int i = 0; i < kLines; ++i) {
        channel.Push(line);
        QCoreApplication::processEvents();
    }
    const std::string got = ReadToEnd(fd, 10s);
    ::close(fd);
    EXPECT_FALSE(got.ends_with("(open)")) << "the watcher was not dropped";
    EXPECT_LT(got.size(), std::size_t(kLines) * 64 * 1024);
    EXPECT_GT(got.size(), 64u * 1024) << "what it had room for reached it";
}

TEST_F(SingleInstanceChannelTest, AChannelTakenOverLeavesItsSuccessorsFiles) {
    auto former = std::make_unique<SingleInstanceChannel>(Dir(), "stem");
    ASSERT_TRUE(former->Acquire());
    // A successor that found the former one silent removed its lock and took its place.
    ASSERT_TRUE(std::filesystem::remove(former->LockPath().toStdString()));
    SingleInstanceChannel successor(Dir(), "stem");
    std::vector<int> received;
    QObject::connect(&successor, &SingleInstanceChannel::commandReceived,
                     [&](int command) { received.push_back(command); });
    ASSERT_TRUE(successor.Acquire());
    ASSERT_TRUE(successor.IsListening());

    former.reset();
    EXPECT_TRUE(std::filesystem::exists(successor.LockPath().toStdString()));
    ASSERT_TRUE(std::filesystem::exists(successor.SocketPath().toStdString()));
    SingleInstanceChannel third(Dir(), "stem");
    EXPECT_TRUE(WhilePumping([&] { return third.SendCommand(130); }));
    EXPECT_TRUE(PumpUntil([&] { return !received.empty(); }));
}

} // namespace
} // namespace hvx

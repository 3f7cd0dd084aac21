// The servers' events on the real Apache and MariaDB: with the 700 ms poll not running at
// all, the state still follows each server, so every change seen here came from an event
// (the main process's pidfd, Apache's pid file, MariaDB's readiness socket) watched on a
// Qt event loop.
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "platform/posix/LinuxServerEventSources.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServiceManager.h"
#include "ui/common/QtFdWatchHost.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

using namespace hvx;
using hvx::test::TempInstallDir;

namespace {

enum class Kind { Apache, Mysql };
enum class Action { Ready, Killed, StoppedGracefully };

struct EventCase {
    const char* name;
    Kind server;
    Action action;
};

const EventCase kCases[] = {
    {"ApacheReady", Kind::Apache, Action::Ready},
    {"ApacheKilled", Kind::Apache, Action::Killed},
    {"ApacheStoppedGracefully", Kind::Apache, Action::StoppedGracefully},
    {"MysqlReady", Kind::Mysql, Action::Ready},
    {"MysqlKilled", Kind::Mysql, Action::Killed},
    {"MysqlStoppedGracefully", Kind::Mysql, Action::StoppedGracefully},
};

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "server_events_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class ServerEvents : public ::testing::TestWithParam<EventCase> {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(inst.Ok()) << inst.Error();
        context.events = &sources;
        context.fdWatch = &loop;
    }

    void TearDown() override {
        server.reset();
        TempInstallDir::KillProcessesUsing(inst.Dir());
        processes.ReapChildren();
    }

    // Runs the event loop (and nothing else: no poll) until `done` or the bound.
    bool RunLoopUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    void Make(Kind kind) {
        if (kind == Kind::Apache) {
            server = std::make_unique<CApacheServer>(context, inst.Dir());
        } else {
            auto mysql = std::make_unique<CMySQLServer>(context, inst.Dir());
            mysql->SetRootPassword("tamborel");
            server = std::move(mysql);
        }
        server->SetStateListener([this] { shown.push_back(server->GetState()); });
    }

    bool Shown(ServerState state) const {
        return std::find(shown.begin(), shown.end(), state) != shown.end();
    }

    TempInstallDir inst;
    PosixProcesses processes;
    PosixServiceManager services;
    PosixHostNetwork network;
    SystemHandles handles{services, processes};
    SystemHandlesUse programUse{handles};
    ServerContext context{handles, processes, network};
    LinuxServerEventSources sources;
    QtFdWatchHost loop;
    std::unique_ptr<CServerControl> server;
    std::vector<ServerState> shown; // each state an event brought, in order
};

TEST_P(ServerEvents, TheStateFollowsTheServerWithoutThePoll) {
    const EventCase c = GetParam();
    Make(c.server);
    ASSERT_EQ(server->Start(), 0u);
    EXPECT_EQ(server->GetState(), Starting);
    EXPECT_TRUE(server->WatchesProcessEvents());

    // Ready: shown Running only once it takes connections.
    ASSERT_TRUE(
        RunLoopUntil([&] { return server->GetState() != Starting; }, std::chrono::seconds(60)))
        << "no readiness event arrived";
    ASSERT_EQ(server->GetState(), Running);
    EXPECT_EQ(shown, std::vector<ServerState>{Running});
    if (c.server == Kind::Apache) {
        EXPECT_EQ(test::HttpGet(inst.ApachePort(), "/").status, 200);
    } else {
        EXPECT_EQ(network.ProbePort(inst.MysqlPort()), PortStatus::InUse);
        // MariaDB said what it does next to READY=1.
        EXPECT_FALSE(server->GetStatusDetail().empty());
    }
    if (c.action == Action::Ready)
        return;

    const int pid = server->GetProcessInfo().processId;
    ASSERT_GT(pid, 0);
    shown.clear();
    ASSERT_EQ(::kill(pid, c.action == Action::Killed ? SIGKILL : SIGTERM), 0);
    ASSERT_TRUE(
        RunLoopUntil([&] { return server->GetState() == Stopped; }, std::chrono::seconds(60)))
        << "the end of the server's process was not told";
    EXPECT_EQ(server->GetProcessInfo().processId, 0);
    EXPECT_FALSE(server->WatchesProcessEvents());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Stopped);
    if (c.action == Action::StoppedGracefully) {
        // It said it was going down first (Apache: its pid file went; MariaDB: STOPPING=1).
        EXPECT_EQ(shown, (std::vector<ServerState>{Stopping, Stopped}));
    } else {
        EXPECT_EQ(shown, std::vector<ServerState>{Stopped});
    }
}

INSTANTIATE_TEST_SUITE_P(RealServers, ServerEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

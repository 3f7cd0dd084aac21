// The servers' events on the real Apache and MariaDB, through the monitor's controller:
// the 700 ms poll is not running at all and the controller's timers never fire (its 1 s
// refresh included), so every state seen here came from an event (the main process's
// pidfd, Apache's pid file, MariaDB's readiness socket) watched on a Qt event loop, and
// every state shown was shown by that event at once.
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include "core/common/ManualTimerHost.h"
#include "core/headless/HeadlessMonitorView.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/CMonitorController.h"
#include "core/monitor/ManualRequestRunner.h"
#include "core/monitor/MonitorCommands.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "platform/posix/CurlHttpTransport.h"
#include "platform/posix/LinuxServerEventSources.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PosixServiceManager.h"
#include "platform/posix/PosixShell.h"
#include "ui/common/QtFdWatchHost.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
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
        const int closed = TempInstallDir::FreePort();
        std::ofstream(inst.Path("Halvex5.ini"))
            << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nAUTO_TRAY=N\nAUTO_START_APACHE=N\n"
               "AUTO_START_MYSQL=N\nAUTO_START_UPDATE=N\nUPDATE_URL=http://127.0.0.1:"
            << closed << "\n[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n[DDNS]\nDDNS_AUTO_UPDATE=N\n";
        SetLangInstallDir(inst.Dir());
        context.fdWatch = &loop;
    }

    void TearDown() override {
        if (controller)
            controller->Shutdown();
        controller.reset();
        apache.reset();
        mysql.reset();
        TempInstallDir::KillProcessesUsing(inst.Dir());
        processes.ReapChildren();
    }

    // The monitor as the program wires it, but with timers that never fire.
    void StartMonitor() {
        apache = std::make_unique<CApacheServer>(context, inst.Dir());
        mysql = std::make_unique<CMySQLServer>(context, inst.Dir());
        MonitorParts parts{inst.Dir(), "",      *apache, *mysql,   timers, shell,
                           processes,  network, http,    requests, view};
        controller = std::make_unique<CMonitorController>(parts);
        controller->SetStateObserver([this](MonitorServer server, ServerState state) {
            auto& shown = server == MonitorServer::Apache ? shownApache : shownMysql;
            // A server on its way that says what it does is shown again in the same state,
            // with its words: those are kept apart, the states folded.
            if (shown.empty() || shown.back() != state)
                shown.push_back(state);
            if (server == MonitorServer::Mysql && !mysql->GetStatusDetail().empty())
                mysqlDetails.push_back(mysql->GetStatusDetail());
        });
        ASSERT_TRUE(controller->OnInitDialog()) << printed;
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

    TempInstallDir inst;
    PosixServerPlatform platform; // the system, wired as the program wires it
    PosixProcesses& processes = platform.Processes();
    PosixHostNetwork& network = platform.Network();
    SystemHandles& handles = platform.Handles();
    ServerContext& context = platform.Context();
    QtFdWatchHost loop;
    PosixShell& shell = platform.Shell();
    CurlHttpTransport http;
    ManualRequestRunner requests;
    ManualTimerHost timers; // never advanced: no poll, no refresh tick, no auto-start
    std::string printed;
    HeadlessMonitorView view{[this](std::string_view line) { printed += std::string(line) + "\n"; },
                             [](int) {}};
    std::unique_ptr<CApacheServer> apache;
    std::unique_ptr<CMySQLServer> mysql;
    std::unique_ptr<CMonitorController> controller;
    // Each state the controller showed (the window's text, the headless line), in order.
    std::vector<ServerState> shownApache, shownMysql;
    // What MariaDB said on its way up or down, each time it was shown.
    std::vector<std::string> mysqlDetails;
};

TEST_P(ServerEvents, EachChangeIsShownAsItHappensWithoutThePoll) {
    const EventCase c = GetParam();
    StartMonitor();
    const bool isApache = c.server == Kind::Apache;
    CServerControl& server = isApache ? static_cast<CServerControl&>(*apache) : *mysql;
    std::vector<ServerState>& shown = isApache ? shownApache : shownMysql;
    EXPECT_EQ(shown, std::vector<ServerState>{Stopped});
    shown.clear();

    // The start button: Starting; Running only once it takes connections.
    controller->OnCommand(isApache ? kCommandApacheStartStop : kCommandMysqlStartStop);
    EXPECT_EQ(server.GetState(), Starting);
    EXPECT_TRUE(server.WatchesProcessEvents());
    ASSERT_TRUE(
        RunLoopUntil([&] { return server.GetState() != Starting; }, std::chrono::seconds(60)))
        << "no readiness event arrived";
    ASSERT_EQ(server.GetState(), Running);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Running);
    if (isApache) {
        EXPECT_EQ(test::HttpGet(inst.ApachePort(), "/").status, 200);
    } else {
        EXPECT_EQ(network.ProbePort(inst.MysqlPort()), PortStatus::InUse);
        // What MariaDB says next to READY=1 is not shown once it runs.
        EXPECT_EQ(server.GetStatusDetail(), "");
    }
    if (c.action == Action::Ready)
        return;

    const int pid = server.GetProcessInfo().processId;
    ASSERT_GT(pid, 0);
    shown.clear();
    ASSERT_EQ(::kill(pid, c.action == Action::Killed ? SIGKILL : SIGTERM), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return !shown.empty() && shown.back() == Stopped; },
                             std::chrono::seconds(60)))
        << "the end of the server's process was not shown";
    EXPECT_EQ(server.GetState(), Stopped);
    EXPECT_EQ(server.GetProcessInfo().processId, 0);
    EXPECT_FALSE(server.WatchesProcessEvents());
    if (c.action == Action::StoppedGracefully) {
        // It said it was going down first (Apache: its pid file went; MariaDB: STOPPING=1).
        EXPECT_EQ(shown, (std::vector<ServerState>{Stopping, Stopped}));
        // MariaDB also says what its shutdown is doing, and that was shown while Stopping.
        if (!isApache) {
            EXPECT_FALSE(mysqlDetails.empty());
            EXPECT_EQ(server.GetStatusDetail(), "") << "nothing of it stays once Stopped";
        }
    } else {
        EXPECT_EQ(shown, std::vector<ServerState>{Stopped});
    }
}

// Started from outside (here: by another server object, as an earlier monitor would):
// the monitor takes it over at its first look, shows it Running as it answers, and its end is
// told by an event like that of a server it launched itself.
class TakenOver : public ServerEvents {};

TEST_P(TakenOver, AServerStartedFromOutsideIsTakenOverAndItsEndShownAtOnce) {
    const EventCase c = GetParam();
    const bool isApache = c.server == Kind::Apache;
    {
        ServerContext outside{handles, processes, network}; // no events: the old way
        std::unique_ptr<CServerControl> earlier;
        if (isApache)
            earlier = std::make_unique<CApacheServer>(outside, inst.Dir());
        else
            earlier = std::make_unique<CMySQLServer>(outside, inst.Dir());
        ASSERT_EQ(earlier->Start(), 0u);
        const int port = isApache ? inst.ApachePort() : inst.MysqlPort();
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                earlier->PollStatus();
                return network.ProbePort(port) == PortStatus::InUse;
            },
            std::chrono::seconds(60)));
    } // left running, as a monitor that ended without stopping it leaves it

    StartMonitor();
    CServerControl& server = isApache ? static_cast<CServerControl&>(*apache) : *mysql;
    std::vector<ServerState>& shown = isApache ? shownApache : shownMysql;
    // The first look for servers left running comes on the event loop's first turn (its
    // timer never fires here) or with the first request: take it now.
    shown.clear();
    controller->PollServersOnce();
    EXPECT_EQ(shown, std::vector<ServerState>{Running});
    ASSERT_TRUE(server.WatchesProcessEvents());
    const int pid = server.GetProcessInfo().processId;
    ASSERT_GT(pid, 0);
    shown.clear();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return !shown.empty(); }, std::chrono::seconds(60)))
        << "the end of the server taken over was not shown";
    EXPECT_EQ(shown, std::vector<ServerState>{Stopped});
}

INSTANTIATE_TEST_SUITE_P(RealServers, ServerEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.name);
                         });

// One end is enough for a server taken over: kill -9.
INSTANTIATE_TEST_SUITE_P(RealServers, TakenOver, ::testing::Values(kCases[1], kCases[4]),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

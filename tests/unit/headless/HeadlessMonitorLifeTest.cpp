// The monitor controller's whole life with the headless view and the channel's request
// handler: the lines a user reads, and the answers the command line gets.
#include "monitor/MonitorFakes.h"
#include "servers/ServerEventFakes.h"

#include "core/headless/HeadlessMonitorView.h"
#include "core/headless/MonitorRequestHandler.h"

#include <algorithm>

namespace hvx {
namespace {

class HeadlessLife : public test::MonitorTest {
protected:
    std::vector<std::string> lines;
    std::vector<int> quits;
    HeadlessMonitorView headless{[this](std::string_view l) { lines.emplace_back(l); },
                                 [this](int code) { quits.push_back(code); }};
    std::unique_ptr<MonitorRequestHandler> requests;

    ~HeadlessLife() override {
        requests.reset();
        controller.reset();
    }

    bool StartHeadless() {
        WriteIni();
        apache = std::make_unique<CApacheServer>(context, dir.Path());
        mysql = std::make_unique<CMySQLServer>(context, dir.Path());
        CServerControl::StartStatusTimer(timers);
        MonitorParts parts{dir.Path(), "",      *apache, *mysql, timers,  shell,
                           processes,  network, http,    runner, headless};
        controller = std::make_unique<CMonitorController>(parts);
        requests = std::make_unique<MonitorRequestHandler>(*controller, *apache, *mysql, dir.Path(),
                                                           77, true);
        controller->SetStateObserver([this](MonitorServer server, ServerState state) {
            lines.push_back(ServerStateLine(server == MonitorServer::Apache ? "apache" : "mysql",
                                            requests->StatusOf(server, state)));
        });
        return controller->OnInitDialog();
    }

    // What the channel does with one request line: the reply, then the command.
    std::string Ask(std::string_view request) {
        auto reply = requests->Answer(request);
        if (reply.then)
            reply.then();
        return reply.line;
    }

    MonitorStatus Status() {
        const auto status = MonitorStatus::Parse(Ask("status"));
        EXPECT_TRUE(status.has_value());
        return status.value_or(MonitorStatus{});
    }

    bool Printed(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(HeadlessLife, StatesCommandsVersionNoticeAndExitInLines) {
    ASSERT_TRUE(StartHeadless());
    EXPECT_EQ(lines, (std::vector<std::string>{"apache: Stopped", "mysql: Stopped"}));
    MonitorStatus s = Status();
    EXPECT_EQ(s.pid, 77);
    EXPECT_TRUE(s.headless);
    EXPECT_EQ(s.apache.state, Stopped);
    EXPECT_EQ(s.mysql.address, "127.0.0.1:3306");

    // The command line's start: the button's command id, then the status it waits for.
    EXPECT_EQ(Ask("2"), "ok");
    EXPECT_EQ(Status().apache.state, Starting) << "the start shows at once";
    timers.Advance(1000);
    EXPECT_EQ(Status().apache.state, Running);
    EXPECT_TRUE(Printed("apache: Running on http://127.0.0.1:8080/"));
    EXPECT_EQ(Ask("5"), "ok");
    timers.Advance(1000);
    EXPECT_TRUE(Printed("mysql: Running on 127.0.0.1:3306"));

    // The version check announces on standard output instead of a notifier.
    http.PushBody("VERSION=200701010\n");
    timers.Advance(20000);
    runner.RunAll();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("update: ", 0) == 0;
    })) << ::testing::PrintToString(lines);

    // Command 134 from the command line ends the monitor through the one shutdown.
    EXPECT_EQ(Ask(std::to_string(kCommandExit)), "ok");
    EXPECT_EQ(quits, std::vector<int>{0});
    EXPECT_TRUE(controller->IsShutDown());
    EXPECT_EQ(apache->GetState(), Stopping) << "console servers are stopped";
    EXPECT_EQ(mysql->GetState(), Stopping);
}

// "watch": the states at once, then every change to whoever watches, in the same lines
// as the monitor's own output.
TEST_F(HeadlessLife, WatchGivesTheStatesThenEachChange) {
    ASSERT_TRUE(StartHeadless());
    std::vector<std::string> watched;
    controller->AddStateObserver([&](MonitorServer server, ServerState state) {
        watched.push_back(requests->StateLine(server, state));
    });
    const MonitorRequestHandler::Reply reply = requests->Answer("watch");
    EXPECT_EQ(reply.line, "ok");
    EXPECT_TRUE(reply.watch);
    EXPECT_FALSE(reply.then);
    EXPECT_EQ(reply.follow, (std::vector<std::string>{"apache: Stopped", "mysql: Stopped"}));
    EXPECT_FALSE(requests->Answer("status").watch);

    lines.clear();
    EXPECT_EQ(Ask("2"), "ok");
    timers.Advance(1000);
    ASSERT_FALSE(watched.empty());
    EXPECT_EQ(watched.back(), "apache: Running on http://127.0.0.1:8080/");
    EXPECT_EQ(watched, lines) << "the watchers read what the monitor prints";
}

// What a server on its way up or down says follows the state's word in the monitor's line,
// in "watch" and in the status the command line reads; the fixed line comes first.
TEST_F(HeadlessLife, AStoppingServersStatusNoteFollowsItsLine) {
    test::ManualFdWatchHost loop;
    test::ManualEventSources events(loop);
    context.events = &events;
    context.fdWatch = &loop;
    ASSERT_TRUE(StartHeadless());
    std::vector<std::string> watched;
    controller->AddStateObserver([&](MonitorServer server, ServerState state) {
        watched.push_back(requests->StateLine(server, state));
    });
    lines.clear();
    EXPECT_EQ(Ask("cli 5"), "ok");
    ASSERT_TRUE(events.Notify({"READY=1", "STATUS=Taking your SQL requests now..."}));
    ASSERT_TRUE(events.Notify({"STOPPING=1", "STATUS=Shutdown in progress"}));
    const MonitorStatus stopping = Status();
    EXPECT_EQ(stopping.mysql.detail, "Shutdown in progress");
    EXPECT_EQ(ServerStateLine("mysql", stopping.mysql), "mysql: Stopping (Shutdown in progress)");
    ASSERT_TRUE(events.Notify({"STATUS=MariaDB server is down"}));
    ASSERT_TRUE(events.EndProcess(processes.mysqlPid));
    EXPECT_EQ(Status().mysql.detail, "");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "mysql: Running on 127.0.0.1:3306", "mysql: Stopping",
                         "mysql: Stopping (Shutdown in progress)",
                         "mysql: Stopping (MariaDB server is down)", "mysql: Stopped"}));
    EXPECT_EQ(watched, lines) << "the watchers read what the monitor prints";
}

// The status names the last failure's kind, one fixed word, while that failure stands; a
// start that works lets it go.
TEST_F(HeadlessLife, StatusGivesTheKindOfAFailureThatStillStands) {
    struct Case {
        const char* kind;
        PortStatus port;       // Apache's port 8080 as the start finds it
        unsigned launchResult; // the launch of its program
        const char* inReason;
    };
    const Case cases[] = {
        {"port-taken", PortStatus::InUse, 0, "nginx (pid 812)"},
        {"no-rights", PortStatus::Denied, 0, ""},
        {"program-missing", PortStatus::Free, 2, ""},
    };
    network.owner = {812, "nginx"};
    ASSERT_TRUE(StartHeadless());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        network.ports[8080] = c.port;
        processes.createResult = c.launchResult;
        EXPECT_EQ(Ask("cli 2"), "ok");
        // Asked at once, while the refused start still shows Starting, it stands already.
        EXPECT_TRUE(Status().apache.failureStands);
        timers.Advance(1000);
        MonitorStatus s = Status();
        EXPECT_EQ(s.apache.state, Stopped);
        EXPECT_EQ(s.apache.failureKind, c.kind);
        EXPECT_TRUE(s.apache.failureStands);
        ASSERT_FALSE(s.apache.failure.empty());
        EXPECT_NE(s.apache.failure.find(c.inReason), std::string::npos) << s.apache.failure;
        EXPECT_EQ(ServerFailureLine("apache", s.apache),
                  std::string("apache failure: ") + c.kind + ": " + s.apache.failure);
        EXPECT_EQ(ServerFailureLine("mysql", s.mysql), "") << "MySQL did not fail";

        network.ports.clear();
        processes.createResult = 0;
        EXPECT_EQ(Ask("cli 2"), "ok");
        timers.Advance(1000);
        s = Status();
        EXPECT_EQ(s.apache.state, Running);
        EXPECT_FALSE(s.apache.failureStands);
        EXPECT_EQ(s.apache.failureKind, c.kind) << "the last failure is still known";
        EXPECT_EQ(ServerFailureLine("apache", s.apache), "");
        EXPECT_EQ(Ask("cli 2"), "ok");
        timers.Advance(1000);
        ASSERT_EQ(Status().apache.state, Stopped);
    }
}

TEST_F(HeadlessLife, RestartRequestShowsThePendingRestart) {
    ASSERT_TRUE(StartHeadless());
    RunServer(kCommandApacheStartStop);
    ASSERT_EQ(Ask(std::to_string(kCommandApacheRestart)), "ok");
    MonitorStatus s = Status();
    EXPECT_EQ(s.apache.state, Stopping);
    EXPECT_TRUE(s.apache.restartPending);
    timers.Advance(3000);
    s = Status();
    EXPECT_EQ(s.apache.state, Running);
    EXPECT_FALSE(s.apache.restartPending);
}

TEST_F(HeadlessLife, OtherRequestsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(StartHeadless());
    for (const char* bad : {"", "start apache", "-5", "0", "2x", "99999999999", "status now"})
        EXPECT_EQ(Ask(bad), "error unknown request") << bad;
    EXPECT_EQ(Status().apache.state, Stopped);
    EXPECT_TRUE(MonitorStatus::Parse(Ask("status\r")).has_value()) << "a CR LF line end";
}

TEST_F(HeadlessLife, MissingConfigurationIsPrintedAndEndsTheMonitor) {
    std::filesystem::remove(dir.Path() + "Server/Apache/conf/virtual/hosts.conf");
    EXPECT_FALSE(StartHeadless());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    EXPECT_EQ(quits.size(), 1u);
    timers.Advance(10000);
    EXPECT_TRUE(processes.CommandLines().empty()) << "no server starts";
}

} // namespace
} // namespace hvx

// The command line's side of the channel, against a simulated monitor whose servers move
// through their states one poll at a time, as the real one does.
#include "core/headless/MonitorClient.h"
#include "core/monitor/MonitorCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hvx {
namespace {

// One simulated server. During a run its state changes only through StartStop, Restart and Tick,
// and Tick runs once per client Sleep, so a client that stops waiting never sees the server reach
// its final state.
struct SimServer {
    int state = Stopped;
    bool restartPending = false;
    bool startFails = false; // the start is refused (port taken): stays Stopped
    bool stopFails = false;  // the stop is refused (wrong password): stays Running
    bool stuck = false;      // never leaves Starting / Stopping
    std::string address;
    // failures and failure hold the count and text of recorded failures that Status reports;
    // during a run only a refused Restart and a refused Apache start in SimMonitor::Request add to
    // them.
    unsigned failures = 0;
    std::string failure{};
    int pid = 0;               // the process shown for it; 0: none
    bool quickRestart = false; // a restart done before the next question (server events)
    std::string failureKind{}; // the last failure's kind word
    // Whether the last failure still applies; Status passes it through unchanged.
    bool failureStands = false;

    // The one toggling command. From Running it goes to Stopping unless stopFails; from Stopped it
    // goes to Starting unless startFails. From Starting or Stopping it does nothing, so a command
    // sent mid-transition is lost.
    void StartStop() {
        if (state == Running) {
            if (!stopFails)
                state = Stopping;
        } else if (state == Stopped && !startFails) {
            state = Starting;
        }
    }
    // Acts only on a Running server. With stopFails the restart is recorded as a failure and the
    // state stays Running. With quickRestart the state also stays Running but pid grows by one.
    // Otherwise the server goes to Stopping with a restart pending. A Stopped server is left as it
    // is, which is why the table expects the start/stop id for restarting one.
    void Restart() {
        if (state == Running && stopFails) {
            ++failures;
            failure = "could not be stopped: access denied";
        } else if (state == Running && quickRestart) {
            // For example, pid 4711 becomes 4712 while the state reads Running throughout, so only
            // the pid change shows that the restart happened.
            ++pid; // down and up again already: only the new process tells
        } else if (state == Running) {
            state = Stopping;
            restartPending = true;
        }
    }
    // One tick of the 700 ms poller and the one-second refresh.
    void Tick() {
        // A stuck server keeps Starting or Stopping however long the client waits; this lets tests
        // check that the wait is bounded.
        if (stuck)
            return;
        if (state == Starting)
            state = Running;
        else if (state == Stopping)
            state = Stopped;
        else if (state == Stopped && restartPending) {
            restartPending = false;
            StartStop();
        }
    }
    ServerStatus Status() const {
        ServerStatus status{
            state, false, restartPending, address, failures, failure, state == Running ? pid : 0};
        status.failureKind = failureKind;
        status.failureStands = failureStands;
        return status;
    }
};

// A monitor reached only through the MonitorClientHost calls. Time exists only in now, which
// Connect, missed replies and Sleep advance, so the client's waits and timeouts run instantly yet
// stay measurable.
class SimMonitor : public MonitorClientHost {
public:
    bool running = true;
    bool launchWorks = true;
    bool answers = true;
    bool oldMonitor = false;   // knows only plain command ids
    int missedReplies = 0;     // status requests left unanswered while it still connects
    int missAfterCommand = 0;  // missed replies that begin with the first command
    int endAfterCommands = -1; // goes away after this many commands
    int launchDelayMs = 500;
    // Braced in declaration order: state, restartPending, startFails, stopFails, stuck, address;
    // the remaining fields keep their defaults.
    SimServer apache{Stopped, false, false, false, false, "http://127.0.0.1:8080/"};
    SimServer mysql{Stopped, false, false, false, false, "127.0.0.1:3306"};
    unsigned messages = 0;
    std::string lastMessage;
    std::vector<std::string> out, err, commands;
    // The simulated clock in milliseconds, returned by NowMs.
    std::uint64_t now = 0;
    std::uint64_t launchedAt = 0;
    bool launched = false;
    bool plainIds = false;         // a command went out as a plain id
    std::vector<std::string> held; // servers whose auto-start the client cancelled

    // A launched monitor answers once the clock reaches launchedAt + launchDelayMs. For example,
    // launched at 0 with a 1500 ms delay, connects fail until now is 1500. Each failed connect
    // spends its full timeout on the clock, so a client that retries always moves time forward.
    bool Connect(unsigned timeoutMs) override {
        if (!running && launched && now >= launchedAt + launchDelayMs)
            running = true;
        if (!running)
            now += timeoutMs;
        return running;
    }
    // Dispatches on the request line: "status", "hold <server>", "cli <id>" or a bare id. A
    // stopped or mute monitor answers nothing at all.
    std::optional<std::string> Request(std::string_view line, unsigned timeoutMs) override {
        if (!answers || !running)
            return std::nullopt;
        // A missed reply costs the caller its whole timeout, as an unanswered read would.
        if (line == "status" && missedReplies > 0) {
            --missedReplies;
            now += timeoutMs;
            return std::nullopt;
        }
        // Built fresh for each request, so every status shows the servers as of the last Tick.
        if (line == "status") {
            MonitorStatus s;
            s.pid = 42;
            s.headless = true;
            s.apache = apache.Status();
            s.mysql = mysql.Status();
            s.messages = messages;
            s.lastMessage = lastMessage;
            s.installDir = "/opt/Halvex5/";
            return s.Format();
        }
        // The server is recorded even when an older monitor refuses the request.
        if (line.substr(0, 5) == "hold ") {
            held.emplace_back(line.substr(5));
            return oldMonitor ? "error unknown request" : "ok";
        }
        // An older monitor rejects the "cli " form. Any line without the prefix is taken as a
        // plain id and flagged in plainIds.
        if (line.substr(0, 4) == "cli ") {
            if (oldMonitor)
                return "error unknown request";
            line.remove_prefix(4);
        } else {
            plainIds = true;
        }
        commands.emplace_back(line);
        // Missed replies armed by missAfterCommand begin only with the first command, and they are
        // armed once.
        missedReplies += missAfterCommand;
        missAfterCommand = 0;
        // Once the command count reaches endAfterCommands, this reply is the last. Later requests
        // get nothing, and connects fail unless a launch happened.
        if (endAfterCommands >= 0 && int(commands.size()) >= endAfterCommands)
            running = false;
        // Whatever remains is a numeric command id; any other text would make std::stoi throw.
        const int id = std::stoi(std::string(line));
        // A refused Apache start leaves a new monitor message and a recorded failure; StartStop
        // then leaves the state Stopped. A refused MySQL start leaves no message here.
        if (id == kCommandApacheStartStop && apache.startFails && apache.state == Stopped) {
            ++messages;
            lastMessage = "Apache port error: port 8080 is used by nginx (pid 812)";
            ++apache.failures;
            apache.failure = lastMessage;
        }
        if (id == kCommandApacheStartStop)
            apache.StartStop();
        else if (id == kCommandMysqlStartStop)
            mysql.StartStop();
        else if (id == kCommandApacheRestart)
            apache.Restart();
        else if (id == kCommandMysqlRestart)
            mysql.Restart();
        return "ok";
    }
    // On success the monitor comes up only after launchDelayMs, and the log path is handed back
    // for the client to print.
    bool LaunchHeadless(std::string& logPath, std::string& error) override {
        if (!launchWorks) {
            error = "permission denied";
            return false;
        }
        launched = true;
        launchedAt = now;
        logPath = "/opt/Halvex5/Halvex5.log";
        return true;
    }
    std::uint64_t NowMs() override { return now; }
    // The client's only way to let time pass. Each sleep advances the clock and ticks both servers
    // once, so server states change only while the client waits.
    void Sleep(unsigned ms) override {
        now += ms;
        apache.Tick();
        mysql.Tick();
    }
    void Print(std::string_view line) override { out.emplace_back(line); }
    void PrintError(std::string_view line) override { err.emplace_back(line); }

    // A substring match against any printed line; Complained does the same for error lines.
    bool Printed(std::string_view text) const {
        return std::any_of(out.begin(), out.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    bool Complained(std::string_view text) const {
        return std::any_of(err.begin(), err.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

// A command line with only the mode and target set, standing in for a parsed one.
MonitorCommandLine Line(MonitorRunMode mode, ServerTarget target = ServerTarget::All) {
    MonitorCommandLine c;
    c.mode = mode;
    c.target = target;
    return c;
}

// One row of the client table: the starting states, an optional setup, the exit code, the exact
// ids sent in order, and the states after the run.
struct Case {
    const char* name;
    MonitorRunMode mode;
    ServerTarget target;
    int apacheBefore, mysqlBefore;
    std::function<void(SimMonitor&)> setup;
    int exitCode;
    std::vector<std::string> commands; // command ids sent, in order
    int apacheAfter, mysqlAfter;
};

class ClientTable : public ::testing::TestWithParam<Case> {};

// Runs one row against a fresh simulated monitor, then checks the exit code, the ids sent and
// where both servers ended up.
TEST_P(ClientTable, ReachesTheStateOrSaysWhy) {
    const Case& c = GetParam();
    SimMonitor sim;
    sim.apache.state = c.apacheBefore;
    sim.mysql.state = c.mysqlBefore;
    if (c.setup)
        c.setup(sim);
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(c.mode, c.target)), c.exitCode);
    EXPECT_EQ(sim.commands, c.commands);
    EXPECT_EQ(sim.apache.state, c.apacheAfter);
    EXPECT_EQ(sim.mysql.state, c.mysqlAfter);
    // Any non-zero outcome must have printed at least one error line.
    if (c.exitCode != kExitDone) {
        EXPECT_FALSE(sim.err.empty()) << "a failure must say why";
    }
}

using M = MonitorRunMode;
using T = ServerTarget;
// An empty setup, which the check before the call skips.
const auto kNone = std::function<void(SimMonitor&)>();

// The rows show the ids sent: Apache's start/stop id is "2" and its restart id "3"; MySQL's are
// "5" and "6". A server already where the mode wants it gets no id. A stopped server being
// restarted gets its start/stop id, because SimServer::Restart ignores a Stopped server. In
// StartRefused, MySQL still starts while Apache's refusal alone makes the exit code 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ClientTable,
    ::testing::Values(
        Case{
            "StartAll", M::Start, T::All, Stopped, Stopped, kNone, 0, {"2", "5"}, Running, Running},
        Case{"StartRunningSendsNothing",
             M::Start,
             T::All,
             Running,
             Running,
             kNone,
             0,
             {},
             Running,
             Running},
        Case{"StartOnlyApache",
             M::Start,
             T::Apache,
             Stopped,
             Stopped,
             kNone,
             0,
             {"2"},
             Running,
             Stopped},
        Case{"StartWhileStartingWaits",
             M::Start,
             T::Mysql,
             Stopped,
             Starting,
             kNone,
             0,
             {},
             Stopped,
             Running},
        Case{"StartWhileStoppingWaitsThenStarts",
             M::Start,
             T::Apache,
             Stopping,
             Stopped,
             kNone,
             0,
             {"2"},
             Running,
             Stopped},
        Case{"StartRefused",
             M::Start,
             T::All,
             Stopped,
             Stopped,
             [](SimMonitor& s) { s.apache.startFails = true; },
             1,
             {"2", "5"},
             Stopped,
             Running},
        Case{"StartStuckIsBounded",
             M::Start,
             T::Apache,
             Stopped,
             Stopped,
             [](SimMonitor& s) { s.apache.stuck = true; },
             1,
             {"2"},
             Starting,
             Stopped},
        Case{"StopAll", M::Stop, T::All, Running, Running, kNone, 0, {"2", "5"}, Stopped, Stopped},
        Case{"StopStoppedSendsNothing",
             M::Stop,
             T::All,
             Stopped,
             Stopped,
             kNone,
             0,
             {},
             Stopped,
             Stopped},
        Case{"StopWhileStartingWaitsForRunningFirst",
             M::Stop,
             T::Apache,
             Starting,
             Stopped,
             kNone,
             0,
             {"2"},
             Stopped,
             Stopped},
        Case{"StopRefused",
             M::Stop,
             T::Mysql,
             Stopped,
             Running,
             [](SimMonitor& s) { s.mysql.stopFails = true; },
             1,
             {"5"},
             Stopped,
             Running},
        // Stopped with a restart pending is on its way up again: the stop waits for it
        // and stops it, never counting the passing Stopped as done.
        Case{"StopWhileARestartIsPendingStopsTheRestartedServer",
             M::Stop,
             T::Apache,
             Stopped,
             Stopped,
             [](SimMonitor& s) { s.apache.restartPending = true; },
             0,
             {"2"},
             Stopped,
             Stopped},
        Case{"RestartRunning",
             M::Restart,
             T::All,
             Running,
             Running,
             kNone,
             0,
             {"3", "6"},
             Running,
             Running},
        Case{"RestartStoppedStartsIt",
             M::Restart,
             T::Apache,
             Stopped,
             Stopped,
             kNone,
             0,
             {"2"},
             Running,
             Stopped},
        Case{"RestartBetweenTwoQuestionsIsSeenByItsNewProcess",
             M::Restart,
             T::Apache,
             Running,
             Stopped,
             [](SimMonitor& s) {
                 // The state reads Running before and after, so the client can tell the restart
                 // only by pid 4711 turning into 4712.
                 s.apache.pid = 4711;
                 s.apache.quickRestart = true;
             },
             0,
             {"3"},
             Running,
             Stopped},
        Case{"RestartRefusedToStop",
             M::Restart,
             T::Apache,
             Running,
             Stopped,
             [](SimMonitor& s) { s.apache.stopFails = true; },
             1,
             {"3"},
             Running,
             Stopped},
        Case{"RestartWhoseStartFails",
             M::Restart,
             T::Mysql,
             Stopped,
             Running,
             [](SimMonitor& s) { s.mysql.startFails = true; },
             1,
             {"6"},
             Stopped,
             Stopped}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// State lines come first and the monitor line last. An address is added only for a running server,
// and a headless monitor is shown as "without windows".
TEST(MonitorClient, StatusPrintsOneLinePerServerWithTheAddress) {
    SimMonitor sim;
    sim.apache.state = Running;
    sim.mysql.state = Stopped;
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Status)), kExitDone);
    EXPECT_EQ(sim.out, (std::vector<std::string>{
                           "apache: Running on http://127.0.0.1:8080/", "mysql: Stopped",
                           "monitor: /opt/Halvex5/ (pid 42, without windows)"}));
    EXPECT_TRUE(sim.commands.empty());
}

// A failure that still stands gets a line of its own after the states, its kind a fixed
// word a script can match; one that no longer stands, or none, adds nothing.
TEST(MonitorClient, StatusNamesTheKindOfAFailureThatStillStands) {
    // Apache's failure stands and gets a line with its kind word; MySQL's no longer stands and
    // adds nothing.
    SimMonitor sim;
    sim.apache.failures = 2;
    sim.apache.failure = "Apache port error: Port 8080 is in use by nginx (pid 812)";
    sim.apache.failureKind = "port-taken";
    sim.apache.failureStands = true;
    sim.mysql.state = Running;
    sim.mysql.failures = 1;
    sim.mysql.failure = "MySQL could not be stopped: access denied";
    sim.mysql.failureKind = "stop-refused";
    sim.mysql.failureStands = false; // it has been started again since
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Status)), kExitDone);
    EXPECT_EQ(sim.out,
              (std::vector<std::string>{
                  "apache: Stopped", "mysql: Running on 127.0.0.1:3306",
                  "apache failure: port-taken: Apache port error: Port 8080 is in use by nginx "
                  "(pid 812)",
                  "monitor: /opt/Halvex5/ (pid 42, without windows)"}));

    // Apache's standing failure is copied over. MySQL's failure stands with a kind but no text, so
    // its line ends at the kind. Failure lines follow the state lines with Apache first.
    SimMonitor both;
    both.apache = sim.apache;
    both.mysql.failures = 1;
    both.mysql.failureKind = "program-missing";
    both.mysql.failureStands = true; // with no reason recorded: the kind alone
    MonitorClient again(both);
    EXPECT_EQ(again.Run(Line(M::Status)), kExitDone);
    // Two state lines, two failure lines, then the monitor line.
    ASSERT_EQ(both.out.size(), 5u);
    EXPECT_EQ(both.out[2].rfind("apache failure: port-taken: ", 0), 0u);
    EXPECT_EQ(both.out[3], "mysql failure: program-missing");
}

// An older message and an older failure already exist before the start. The complaint must carry
// the message the refused start produced, not these.
TEST(MonitorClient, ARefusedStartRepeatsTheMonitorsReason) {
    SimMonitor sim;
    sim.apache.startFails = true;
    sim.messages = 3;
    sim.lastMessage = "an older message";
    sim.apache.failures = 1;
    sim.apache.failure = "an older failure";
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Start, T::Apache)), kExitNotReached);
    EXPECT_TRUE(sim.Complained(
        "apache: did not start: Apache port error: port 8080 is used by nginx (pid 812)"));
    // plainIds stays false because the command went out in the "cli " form.
    EXPECT_FALSE(sim.plainIds) << "the command line's own form, whose failures come back";

    // Another server's message in between is not this server's reason.
    SimMonitor other;
    // MySQL's start is refused without a new message while Apache holds an earlier failure; that
    // failure text must not be reported as MySQL's reason.
    other.mysql.startFails = true;
    other.messages = 1;
    other.apache.failures = 1;
    other.apache.failure = "Apache port error";
    MonitorClient third(other);
    EXPECT_EQ(third.Run(Line(M::Start, T::Mysql)), kExitNotReached);
    EXPECT_FALSE(other.Complained("Apache port error"));

    // Without a new message the user is sent where the monitor shows its messages.
    SimMonitor quiet;
    quiet.mysql.startFails = true;
    MonitorClient again(quiet);
    EXPECT_EQ(again.Run(Line(M::Start, T::Mysql)), kExitNotReached);
    EXPECT_TRUE(quiet.Complained("mysql: did not start; the reason is in the monitor's output"));
}

// Without a running monitor these modes fail with kExitNoMonitor and launch nothing.
TEST(MonitorClient, NoMonitorIsExitThreeExceptForStart) {
    for (M mode : {M::Status, M::Stop, M::Restart}) {
        SimMonitor sim;
        sim.running = false;
        MonitorClient client(sim);
        EXPECT_EQ(client.Run(Line(mode)), kExitNoMonitor);
        EXPECT_FALSE(sim.launched) << "only --start starts a monitor";
        EXPECT_TRUE(sim.Complained("no monitor runs"));
    }
}

TEST(MonitorClient, StartWithoutMonitorLaunchesOneAndWaitsForIt) {
    SimMonitor sim;
    sim.running = false;
    // Connect fails until the clock is 1500 ms past the launch. The client keeps trying, then
    // starts both servers and prints the log path the launch returned.
    sim.launchDelayMs = 1500;
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Start, T::All)), kExitDone);
    EXPECT_TRUE(sim.launched);
    EXPECT_TRUE(sim.Printed("/opt/Halvex5/Halvex5.log"));
    EXPECT_EQ(sim.apache.state, Running);
    EXPECT_EQ(sim.mysql.state, Running);
}

TEST(MonitorClient, LaunchFailuresAreReported) {
    {
        SimMonitor sim;
        sim.running = false;
        sim.launchWorks = false;
        MonitorClient client(sim);
        EXPECT_EQ(client.Run(Line(M::Start)), kExitNotReached);
        EXPECT_TRUE(sim.Complained("permission denied"));
    }
    {
        SimMonitor sim;
        sim.running = false;
        // The launched monitor never comes up within the wait; the 30000 ms check shows that the
        // client gives up by its own clock.
        sim.launchDelayMs = 1000000; // never comes up
        MonitorClient client(sim);
        EXPECT_EQ(client.Run(Line(M::Start)), kExitNotReached);
        EXPECT_TRUE(sim.Complained("does not answer"));
        EXPECT_LE(sim.now, 30000u) << "the wait is bounded";
    }
}

TEST(MonitorClient, MissedRepliesAfterTheCommandDoNotEndTheWait) {
    // The monitor takes connections but misses four replies of 5 s each after the command
    // (a loaded machine): the client keeps asking and reaches the state within 60 s.
    SimMonitor sim;
    // Four status requests after the first command go unanswered, each costing its full timeout.
    sim.missAfterCommand = 4;
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Start, T::Apache)), kExitDone);
    EXPECT_EQ(sim.apache.state, Running);
    // The text after << is evaluated only when the check fails, and err then has a first line.
    EXPECT_TRUE(sim.err.empty()) << sim.err[0];
    // Four misses of 5 s each put the clock at 20000 ms or more.
    EXPECT_GE(sim.now, 20000u) << "the missed replies were waited for";
}

TEST(MonitorClient, AMonitorThatEndsDuringTheWaitIsNamedAsGone) {
    SimMonitor sim;
    sim.apache.stuck = true;
    // Apache is stuck in Starting and the monitor is gone after one command; the client must name
    // the monitor as gone rather than report a slow server.
    sim.endAfterCommands = 1;
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Start, T::Apache)), kExitNotReached);
    EXPECT_TRUE(sim.Complained("the monitor ended before the servers were done"));
}

// A hold request goes out for each named server even when no command is sent, while Status holds
// nothing.
TEST(MonitorClient, EveryServerNamedHasItsAutoStartCancelledEvenWhenNothingIsSent) {
    SimMonitor sim; // both stopped already: --stop sends no command
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Stop, T::All)), kExitDone);
    EXPECT_TRUE(sim.commands.empty());
    EXPECT_EQ(sim.held, (std::vector<std::string>{"apache", "mysql"}));

    SimMonitor one;
    MonitorClient only(one);
    EXPECT_EQ(only.Run(Line(M::Start, T::Mysql)), kExitDone);
    EXPECT_EQ(one.held, std::vector<std::string>{"mysql"}) << "the other server is not named";

    SimMonitor status;
    MonitorClient asks(status);
    EXPECT_EQ(asks.Run(Line(M::Status)), kExitDone);
    EXPECT_TRUE(status.held.empty());
}

TEST(MonitorClient, AnEarlierMonitorGetsPlainCommandIds) {
    SimMonitor sim;
    // The older monitor refuses "cli " and hold requests; the client falls back to plain ids and
    // still reaches both states.
    sim.oldMonitor = true;
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Start, T::All)), kExitDone);
    EXPECT_TRUE(sim.plainIds);
    EXPECT_EQ(sim.commands, (std::vector<std::string>{"2", "5"}));
}

TEST(MonitorClient, AMonitorThatStopsAnsweringEndsTheWait) {
    SimMonitor sim;
    // The monitor takes connections but never answers the status request; this fails with
    // kExitNotReached, not kExitNoMonitor.
    sim.answers = false;
    MonitorClient client(sim);
    EXPECT_EQ(client.Run(Line(M::Status)), kExitNotReached);
    EXPECT_TRUE(sim.Complained("does not answer"));
}

TEST(MonitorStatus, FormatAndParseKeepEveryField) {
    MonitorStatus s;
    s.pid = 1234;
    s.headless = true;
    // Brace order: state, serviceMode, restartPending, address.
    s.apache = {Running, true, false, "http://127.0.0.1:8080/"};
    s.mysql = {Stopping, false, true, "127.0.0.1:3306"};
    s.messages = 2;
    s.lastMessage = "MySQL could not start\tat all";
    const auto back = MonitorStatus::Parse(s.Format() + "\n");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pid, 1234);
    EXPECT_TRUE(back->headless);
    EXPECT_EQ(back->apache.state, Running);
    EXPECT_TRUE(back->apache.serviceMode);
    EXPECT_EQ(back->apache.address, "http://127.0.0.1:8080/");
    EXPECT_EQ(back->mysql.state, Stopping);
    EXPECT_TRUE(back->mysql.restartPending);
    EXPECT_EQ(back->messages, 2u);
    // The tab in the message comes back as one space, since a tab separates fields.
    EXPECT_EQ(back->lastMessage, "MySQL could not start at all");
}

TEST(MonitorStatus, FormatAndParseKeepTheFailuresKindAndTheDetail) {
    MonitorStatus s;
    // Beyond the first four fields: a failure count of 1 and the failure text.
    s.apache = {Stopped, false, false, "http://127.0.0.1:8080/", 1, "Apache port error"};
    s.apache.failureKind = "port-taken";
    s.apache.failureStands = true;
    s.mysql = {Stopping, false, false, "127.0.0.1:3306"};
    s.mysql.detail = "Dumping\tbuffer pool";
    const auto back = MonitorStatus::Parse(s.Format());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->apache.failureKind, "port-taken");
    EXPECT_TRUE(back->apache.failureStands);
    // A detail nobody set comes back empty, and MySQL's unset kind and stands flag come back empty
    // and false.
    EXPECT_EQ(back->apache.detail, "");
    EXPECT_EQ(back->mysql.failureKind, "");
    EXPECT_FALSE(back->mysql.failureStands);
    EXPECT_EQ(back->mysql.detail, "Dumping buffer pool");
    // A server on its way shows its detail in parentheses after the state.
    EXPECT_EQ(ServerStateLine("mysql", back->mysql), "mysql: Stopping (Dumping buffer pool)");
    // Only a server on its way shows a detail; an earlier monitor sends none at all.
    s.mysql.state = Stopped;
    EXPECT_EQ(ServerStateLine("mysql", s.mysql), "mysql: Stopped");
    // A line without the stands field reads as a failure that no longer stands, so no failure line
    // is made.
    const auto old = MonitorStatus::Parse("status\tapache=1\tapache_failures=1\tapache_failure=x");
    ASSERT_TRUE(old.has_value());
    EXPECT_FALSE(old->apache.failureStands);
    EXPECT_EQ(ServerFailureLine("apache", old->apache), "");
}

TEST(MonitorStatus, EachFailureKindHasItsOwnWord) {
    using K = ServerFailure::Kind;
    // ServerFailureKindWord maps each kind to the word status prints; None maps to an empty word.
    const std::pair<K, const char*> words[] = {
        {K::None, ""},
        {K::PortTaken, "port-taken"},
        {K::ProgramMissing, "program-missing"},
        {K::NoRights, "no-rights"},
        {K::ConfigBroken, "config-broken"},
        {K::EndedAtStart, "ended-at-start"},
        {K::StopRefused, "stop-refused"},
        {K::Other, "other"},
    };
    for (const auto& [kind, word] : words)
        EXPECT_EQ(ServerFailureKindWord(kind), word);
}

TEST(MonitorStatus, ParseRejectsOtherLinesAndToleratesStrangeFields) {
    EXPECT_FALSE(MonitorStatus::Parse("ok").has_value());
    EXPECT_FALSE(MonitorStatus::Parse("").has_value());
    // Unknown keys and pieces without "=" are skipped. State 9 and "x" both become -1, and pid "-"
    // becomes 0.
    const auto s = MonitorStatus::Parse("status\tapache=9\tmysql=x\tfuture=1\tnoequals\tpid=-");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->apache.state, -1) << "out of range is unknown";
    EXPECT_EQ(s->mysql.state, -1);
    EXPECT_EQ(s->pid, 0);
    // State -1 prints as "unknown".
    EXPECT_EQ(ServerStateLine("apache", s->apache), "apache: unknown");
}

TEST(MonitorStatus, SeparatorsInAnAddressCannotBreakTheLine) {
    MonitorStatus s;
    // The tab and the newline in the address each become a space, so the status stays on one line
    // and its fields are not split.
    s.apache = {Running, false, false, "http://127.0.0.1:\t80\n/"};
    const std::string line = s.Format();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(MonitorStatus::Parse(line)->apache.address, "http://127.0.0.1: 80 /");
}

} // namespace
} // namespace hvx

namespace hvx {
namespace {

// A monitor that can be watched: after "watch" it sends the lines queued in `pushed` (the
// states first, then each change), then ends its side when `endsAfter` is set.
class WatchedMonitor : public SimMonitor {
public:
    // The answer to "watch"; only "ok" turns watching on.
    std::string watchReply = "ok";
    std::vector<std::string> pushed;
    // Index of the next pushed line to hand out.
    std::size_t sent = 0;
    int quietReads = 0; // reads that time out before the next line
    bool endsAfter = true;
    bool watching = false;

    std::optional<std::string> Request(std::string_view line, unsigned timeoutMs) override {
        if (line == "watch") {
            watching = watchReply == "ok";
            return watchReply;
        }
        return SimMonitor::Request(line, timeoutMs);
    }
    // Hands out pushed lines in order. Before a successful watch, or once every line is out, the
    // stream reads as closed.
    LineWait ReadLine(unsigned timeoutMs, std::string& line) override {
        if (!watching)
            return LineWait::Closed;
        // A quiet read costs its timeout on the clock and returns Timeout, which the client must
        // not treat as the end.
        if (quietReads > 0) {
            --quietReads;
            now += timeoutMs;
            return LineWait::Timeout;
        }
        if (sent < pushed.size()) {
            line = pushed[sent++];
            return LineWait::Line;
        }
        return LineWait::Closed;
    }
};

TEST(ClientWatch, PrintsEachLineTheMonitorSendsUntilItEnds) {
    WatchedMonitor sim;
    sim.pushed = {"apache: Stopped", "mysql: Stopped", "apache: Starting",
                  "apache: Running on http://127.0.0.1:8080/", "mysql: Stopped"};
    sim.quietReads = 2; // nothing happens for a while: still watching
    MonitorClient client(sim);
    // After two quiet reads and all five lines the stream closes, and the run ends with
    // kExitNoMonitor.
    EXPECT_EQ(client.Run(Line(MonitorRunMode::Watch)), kExitNoMonitor);
    // The lines are printed verbatim and in order, the repeated "mysql: Stopped" included.
    EXPECT_EQ(sim.out, sim.pushed);
    EXPECT_TRUE(sim.commands.empty()) << "watching commands nothing";
    EXPECT_TRUE(sim.Complained("the monitor has ended"));
}

TEST(ClientWatch, NoMonitorOrOneThatCannotBeWatchedIsSaid) {
    // Two failures: no monitor gives kExitNoMonitor with no launch, and a monitor that refuses
    // "watch" gives kExitNotReached with nothing printed.
    WatchedMonitor none;
    none.running = false;
    MonitorClient first(none);
    EXPECT_EQ(first.Run(Line(MonitorRunMode::Watch)), kExitNoMonitor);
    EXPECT_FALSE(none.launched) << "--watch starts no monitor";
    EXPECT_TRUE(none.Complained("no monitor runs"));

    WatchedMonitor old;
    old.watchReply = "error unknown request";
    MonitorClient second(old);
    EXPECT_EQ(second.Run(Line(MonitorRunMode::Watch)), kExitNotReached);
    EXPECT_TRUE(old.Complained("cannot be watched"));
    EXPECT_TRUE(old.out.empty());
}

} // namespace
} // namespace hvx

// Status refresh, buttons 2, 3, 5, 6 and the service-mode check boxes over the server
// objects' real state machine.
#include "MonitorFakes.h"
#include "servers/ServerEventFakes.h"

#include "core/common/MessageLine.h"
#include "core/system/WindowsCodes.h"

#include <algorithm>

using namespace hvx;
using namespace hvx::test;

namespace {

// The state texts a control showed, with repeats folded.
std::vector<std::string> Shown(const std::vector<std::string>& history) {
    // Consecutive equal texts are folded, so a state shown by several refreshes counts once. For
    // example, {A, A, B, A} gives {A, B, A}.
    std::vector<std::string> out;
    for (const auto& text : history)
        if (out.empty() || out.back() != text)
            out.push_back(text);
    return out;
}

// Walks MySQL through Stopped, Starting, Running, Stopping and Stopped using the real state
// machine driven by the fakes. At each step the view and IsCommandEnabled must agree, while Apache
// stays Stopped throughout.
TEST_F(MonitorTest, ButtonStatesFollowEachServerState) {
    ASSERT_TRUE(Start());
    // Only Running enables restart and turns the start/stop caption into Stop. Both transitional
    // states disable the start/stop button and keep the Start caption.
    struct Row {
        ServerState state;
        unsigned text;
        bool startStopEnabled;
        unsigned caption;
        bool restartEnabled;
    };
    const Row rows[] = {
        {Stopped, kStringStopped, true, kStringStart, false},
        {Starting, kStringStarting, false, kStringStart, false},
        {Running, kStringRunning, true, kStringStop, true},
        {Stopping, kStringStopping, false, kStringStart, false},
        {Stopped, kStringStopped, true, kStringStart, false},
    };
    // The first row is already Stopped, so it reports no change. Only the four later rows add to
    // observed: Starting, Running, Stopping, Stopped.
    std::vector<std::pair<MonitorServer, ServerState>> observed;
    controller->SetStateObserver(
        [&](MonitorServer server, ServerState state) { observed.emplace_back(server, state); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        switch (row.state) {
        // The start/stop command on a stopped server launches it and leaves it Starting.
        case Starting:
            controller->OnCommand(kCommandMysqlStartStop);
            break;
        case Running:
            // A poll while the fake process is alive moves Starting to Running.
            mysql->PollStatus();
            break;
        case Stopping:
            // With mysqlStops false, the fake process outlives the stop command, so the server
            // waits in Stopping.
            processes.mysqlStops = false;
            controller->OnCommand(kCommandMysqlStartStop);
            break;
        case Stopped:
            // Removing the pid from the alive set makes the next poll see the process gone and
            // settle on Stopped.
            processes.alive.erase(processes.mysqlPid);
            mysql->PollStatus();
            break;
        }
        ASSERT_EQ(mysql->GetState(), row.state);
        // RefreshStatus pushes each server's state into the view fields checked below.
        controller->RefreshStatus();
        EXPECT_EQ(view.stateText[MonitorServer::Mysql], Text(row.text));
        EXPECT_EQ(view.startStopEnabled[MonitorServer::Mysql], row.startStopEnabled);
        EXPECT_EQ(controller->IsCommandEnabled(kCommandMysqlStartStop), row.startStopEnabled);
        EXPECT_EQ(view.startStopCaption[MonitorServer::Mysql], Text(row.caption));
        EXPECT_EQ(view.restartEnabled[MonitorServer::Mysql], row.restartEnabled);
        EXPECT_EQ(view.stateText[MonitorServer::Apache], Text(kStringStopped));
    }
    ASSERT_EQ(observed.size(), 4u);
    EXPECT_EQ(observed.back(), std::make_pair(MonitorServer::Mysql, Stopped));
}

// What MariaDB says on its way up or down (its STATUS= notes) follows the state's own text
// in the window and in the tray's tooltip, as it arrives; said once it has arrived, it is
// not shown, and nothing of it stays once it is Running or Stopped.
TEST_F(MonitorTest, AServersStatusNotesFollowItsStartingAndStoppingText) {
    // The manual watch loop and event sources let the test deliver the server's notify messages
    // itself. They are put into the context before Start() so the controller uses them.
    ManualFdWatchHost loop;
    ManualEventSources events(loop);
    context.events = &events;
    context.fdWatch = &loop;
    ASSERT_TRUE(Start());
    std::vector<ServerState> observed;
    controller->SetStateObserver([&](MonitorServer server, ServerState state) {
        if (server == MonitorServer::Mysql)
            observed.push_back(state);
    });
    // shown checks the window's MySQL text and that the tray status tooltip's last line carries
    // the same text. A non-empty detail is appended in parentheses, e.g. Text(kStringStarting) + "
    // (To recover: 120 pages)".
    const auto shown = [&](unsigned id, const std::string& detail) {
        const std::string text = Text(id) + (detail.empty() ? "" : " (" + detail + ")");
        const std::string& tip = view.trayStatusTooltip;
        const std::string tipLine = "\nMySQL: " + text;
        EXPECT_EQ(view.stateText[MonitorServer::Mysql], text);
        EXPECT_TRUE(tip.size() >= tipLine.size() &&
                    tip.compare(tip.size() - tipLine.size(), tipLine.size(), tipLine) == 0)
            << tip;
    };

    // The start command plus one refresh leaves MySQL Starting, because the fake has not sent
    // READY=1. Notify messages are expected from MySQL's own pid.
    controller->OnCommand(kCommandMysqlStartStop);
    timers.Advance(1000);
    ASSERT_EQ(mysql->GetState(), Starting) << "no READY=1 yet";
    ASSERT_EQ(events.NotifySender(), processes.mysqlPid);
    shown(kStringStarting, "");
    // Notify returns true when the message was taken. The STATUS note is shown at once, without
    // waiting for a refresh.
    ASSERT_TRUE(events.Notify({"STATUS=To recover: 120 pages"}));
    shown(kStringStarting, "To recover: 120 pages");
    // Starting is reported twice: the state did not change, but its shown text did, and the
    // observer fires on that too.
    EXPECT_EQ(observed, (std::vector<ServerState>{Starting, Starting}));

    // READY=1 and a STATUS in the same message move MySQL to Running. The note is dropped, so
    // Running shows no detail.
    ASSERT_TRUE(events.Notify({"READY=1", "STATUS=Taking your SQL requests now..."}));
    ASSERT_EQ(mysql->GetState(), Running);
    shown(kStringRunning, "");
    EXPECT_EQ(mysql->GetStatusDetail(), "");
    observed.clear();
    // A note while Running is neither shown nor reported, even across two refreshes.
    ASSERT_TRUE(events.Notify({"STATUS=Something while running"}));
    timers.Advance(2000);
    shown(kStringRunning, "");
    EXPECT_TRUE(observed.empty()) << "nothing shown changed";

    // The user's stop: Stopping, with nothing left over from the start, then what it says.
    processes.mysqlStops = false;
    // The stop leaves the process alive. The refresh then shows Stopping with nothing carried over
    // from the start phase.
    controller->OnCommand(kCommandMysqlStartStop);
    controller->RefreshStatus();
    ASSERT_EQ(mysql->GetState(), Stopping);
    shown(kStringStopping, "");
    // STOPPING=1 with a STATUS brings the detail into both the window and the tooltip.
    ASSERT_TRUE(events.Notify({"STOPPING=1", "STATUS=Shutdown in progress"}));
    shown(kStringStopping, "Shutdown in progress");
    ASSERT_TRUE(events.Notify({"STATUS=Dumping buffer pool(s) to /srv/db/ib_buffer_pool"}));
    shown(kStringStopping, "Dumping buffer pool(s) to /srv/db/ib_buffer_pool");
    // Another program's words are shown as one bounded line of text.
    ASSERT_TRUE(events.Notify({"STATUS=\x1b[1mbold\t" + std::string(400, 'x')}));
    const std::string& odd = view.stateText[MonitorServer::Mysql];
    EXPECT_EQ(odd.rfind(Text(kStringStopping) + " ([1mbold x", 0), 0u) << odd;
    EXPECT_LE(odd.size(),
              Text(kStringStopping).size() + 3 + CServerControl::kStatusDetailMaxBytes + 3);
    EXPECT_EQ(std::count_if(odd.begin(), odd.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              0);
    ASSERT_TRUE(events.Notify({"STATUS=MariaDB server is down"}));
    shown(kStringStopping, "MariaDB server is down");
    // EndProcess reports the pid's end through the event source. The state becomes Stopped and the
    // detail is cleared.
    ASSERT_TRUE(events.EndProcess(processes.mysqlPid));
    ASSERT_EQ(mysql->GetState(), Stopped);
    shown(kStringStopped, "");
    EXPECT_EQ(observed.back(), Stopped);

    // Stopped from outside (SIGTERM): its own STOPPING=1 brings the detail with it.
    processes.mysqlStops = true;
    // Here the command starts MySQL again and READY=1 makes it Running. The process's own
    // STOPPING=1 then moves it to Stopping without any command from the monitor.
    controller->OnCommand(kCommandMysqlStartStop);
    ASSERT_TRUE(events.Notify({"READY=1"}));
    ASSERT_EQ(mysql->GetState(), Running);
    ASSERT_TRUE(events.Notify({"STOPPING=1", "STATUS=Shutdown in progress"}));
    ASSERT_EQ(mysql->GetState(), Stopping);
    shown(kStringStopping, "Shutdown in progress");
    ASSERT_TRUE(events.EndProcess(processes.mysqlPid));
    shown(kStringStopped, "");
}

// Restarting a running Apache must pass through all four states in order and end with a new
// process.
TEST_F(MonitorTest, RestartPassesStoppingStoppedStartingRunning) {
    ASSERT_TRUE(Start());
    RunServer(kCommandApacheStartStop);
    ASSERT_EQ(view.stateText[MonitorServer::Apache], Text(kStringRunning));
    const int firstPid = processes.apachePid;
    // The history is cleared so only the restart's texts are folded below.
    view.stateHistory.clear();

    // The process takes a while to go: it ends 1.5 s after the stop command.
    processes.apacheStops = false;
    // The restart sends the shutdown command first and keeps its pending flag until the new start
    // has been made.
    controller->OnCommand(kCommandApacheRestart);
    EXPECT_TRUE(processes.Ran("Apache.exe -k shutdown"));
    EXPECT_TRUE(apache->IsRestartPending());
    std::vector<ServerState> passed{apache->GetState()};
    std::vector<bool> buttonWhileShown;
    // 60 steps of 100 ms give 6 s. The old pid is removed at step 15, 1.5 s in, and each newly
    // seen state is appended once.
    for (int step = 1; step <= 60; ++step) {
        if (step == 15)
            processes.alive.erase(firstPid);
        timers.Advance(100);
        if (passed.back() != apache->GetState())
            passed.push_back(apache->GetState());
    }
    EXPECT_EQ(passed, (std::vector<ServerState>{Stopping, Stopped, Starting, Running}));
    EXPECT_NE(processes.apachePid, firstPid);
    EXPECT_FALSE(apache->IsRestartPending());
    // What the window showed, in order; each state only if a refresh fell into it.
    const auto shown = Shown(view.stateHistory[MonitorServer::Apache]);
    const std::vector<std::string> all{Text(kStringStopping), Text(kStringStopped),
                                       Text(kStringStarting), Text(kStringRunning)};
    // A refresh runs only every 1000 ms, so the short Stopped or Starting phases may never be
    // shown. The shown texts need only start with Stopping, end with Running, and appear in order
    // without repeats.
    EXPECT_EQ(shown.front(), Text(kStringStopping));
    EXPECT_EQ(shown.back(), Text(kStringRunning));
    std::vector<long> order;
    for (const auto& text : shown)
        order.push_back(std::find(all.begin(), all.end(), text) - all.begin());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
    EXPECT_LT(order.back(), 4);
    EXPECT_TRUE(view.startStopEnabled[MonitorServer::Apache]);
    EXPECT_TRUE(view.restartEnabled[MonitorServer::Apache]);
}

TEST_F(MonitorTest, RestartOfAStoppedServerDoesNothing) {
    ASSERT_TRUE(Start());
    // Restart on a stopped server launches nothing for either server, even after 5 s of timers.
    controller->OnCommand(kCommandApacheRestart);
    controller->OnCommand(kCommandMysqlRestart);
    timers.Advance(5000);
    EXPECT_TRUE(processes.calls.empty());
    EXPECT_EQ(apache->GetState(), Stopped);
}

TEST_F(MonitorTest, AServerThatDiesOnItsOwnShowsStoppedAndStaysStopped) {
    ASSERT_TRUE(Start());
    RunServer(kCommandMysqlStartStop);
    ASSERT_EQ(view.stateText[MonitorServer::Mysql], Text(kStringRunning));
    std::vector<ServerState> observed;
    controller->SetStateObserver([&](MonitorServer server, ServerState state) {
        if (server == MonitorServer::Mysql)
            observed.push_back(state);
    });
    // A process that ends on its own is noticed by the next refresh, and the monitor does not
    // relaunch it.
    processes.alive.erase(processes.mysqlPid);
    timers.Advance(1000);
    EXPECT_EQ(view.stateText[MonitorServer::Mysql], Text(kStringStopped));
    EXPECT_EQ(view.startStopCaption[MonitorServer::Mysql], Text(kStringStart));
    EXPECT_FALSE(view.restartEnabled[MonitorServer::Mysql]);
    EXPECT_EQ(observed, std::vector<ServerState>{Stopped});
    // launches counts the calls so far; ten more seconds of refreshes must add none.
    const auto launches = processes.calls.size();
    timers.Advance(10000);
    EXPECT_EQ(processes.calls.size(), launches);
}

TEST_F(MonitorTest, ARefusedStopShowsRunningAgainAndTellsWhyOnce) {
    ASSERT_TRUE(Start());
    RunServer(kCommandMysqlStartStop);
    processes.mysqlStops = false;
    // The fake mysqladmin exits with 1 and an access-denied line, and the process stays alive. The
    // refused stop therefore returns the server to Running.
    processes.mysqlStopRefusal =
        ChildExit{1, "error: 'Access denied for user 'root'@'127.0.0.1' (using password: YES)'\n"};
    controller->OnCommand(kCommandMysqlStartStop);
    timers.Advance(3000);
    EXPECT_EQ(view.stateText[MonitorServer::Mysql], Text(kStringRunning));
    EXPECT_EQ(view.startStopCaption[MonitorServer::Mysql], Text(kStringStop));
    // told counts messages carrying the password hint. It must stay at one across later refreshes.
    const auto told = [&] {
        int n = 0;
        for (const auto& m : view.messages)
            n += m.text.find("the stored password is wrong") != std::string::npos;
        return n;
    };
    EXPECT_EQ(told(), 1);
    // LastFailure keeps the refusal as StopRefused, with the hint in its detail.
    const ServerFailure refused = controller->LastFailure(MonitorServer::Mysql).last;
    EXPECT_EQ(refused.kind, ServerFailure::Kind::StopRefused);
    EXPECT_NE(refused.detail.find("the stored password is wrong"), std::string::npos);
    timers.Advance(5000);
    EXPECT_EQ(told(), 1) << "said once, not at every refresh";
}

TEST_F(MonitorTest, StartFailuresTellWhyAndNameThePortOwner) {
    ASSERT_TRUE(Start());
    // Apache's port is held by another program.
    network.ports[8080] = PortStatus::InUse;
    network.owner = {812, "nginx"};
    controller->OnCommand(kCommandApacheStartStop);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].caption, Text(kStringCaption));
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Exclamation);
    // rfind(x, 0) == 0 tests that the text starts with x.
    EXPECT_EQ(view.messages[0].text.rfind(Text(kStringApachePortError), 0), 0u);
    EXPECT_NE(view.messages[0].text.find("8080"), std::string::npos);
    EXPECT_NE(view.messages[0].text.find("nginx (pid 812)"), std::string::npos);
    EXPECT_EQ(network.askedOwner, std::vector<int>{8080});
    timers.Advance(1000);
    EXPECT_EQ(view.stateText[MonitorServer::Apache], Text(kStringStopped));

    // An owner nobody can see: message 148 alone.
    network.owner = {};
    // The port is still marked in use from the first case, and this time no owner is known.
    controller->OnCommand(kCommandApacheStartStop);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].text, Text(kStringApachePortError));

    // The program cannot be launched: 149, and 150 for MySQL.
    network.ports.clear();
    // Every launch now fails with the file-not-found code. Ports are cleared so the port check
    // passes and a launch is tried.
    processes.createResult = win::kErrorFileNotFound;
    timers.Advance(1000);
    controller->OnCommand(kCommandApacheStartStop);
    controller->OnCommand(kCommandMysqlStartStop);
    ASSERT_EQ(view.messages.size(), 4u);
    EXPECT_EQ(view.messages[2].text.rfind(Text(kStringApacheStartError), 0), 0u);
    // The launch error code appears in the text inside parentheses.
    EXPECT_NE(view.messages[2].text.find("(오류 2)"), std::string::npos);
    EXPECT_EQ(view.messages[3].text.rfind(Text(kStringMysqlStartError), 0), 0u);

    // A privileged port for a normal user.
    processes.createResult = 0;
    timers.Advance(1000);
    // httpd.conf now names port 80, and the fake reports that port as denied. The message names
    // both the port and 1024.
    dir.Write("Server/Apache/conf/httpd.conf", "Port 80\n");
    network.ports[80] = PortStatus::Denied;
    controller->OnCommand(kCommandApacheStartStop);
    ASSERT_EQ(view.messages.size(), 5u);
    EXPECT_EQ(view.messages[4].text.rfind(Text(kStringApacheStartError), 0), 0u);
    EXPECT_NE(view.messages[4].text.find("80"), std::string::npos);
    EXPECT_NE(view.messages[4].text.find("1024"), std::string::npos);
}

// Every start failure of either server: the server's message first, then the reason in the
// window's language; a port held by another program names that program.
TEST_F(MonitorTest, StartFailureMessagesForEachServerAndCause) {
    // An empty myCnf uses a my.cnf with port 3306. The Apache config gets the case's port only for
    // Apache cases, and 8080 otherwise.
    struct Case {
        const char* name;
        int command;
        std::string myCnf;   // empty: the fixture's
        std::string options; // MYSQL_OPTION_STR
        int port;            // the port the case holds, denies or leaves free
        PortStatus status;
        PortOwner owner;
        unsigned launch;                 // what launching the server program gives
        unsigned message;                // string id the text starts with
        std::vector<std::string> reason; // pieces the text holds after it; none: nothing after
    } cases[] = {
        {"Apache, port held by nginx",
         kCommandApacheStartStop,
         "",
         "",
         8080,
         PortStatus::InUse,
         {812, "nginx"},
         0,
         kStringApachePortError,
         {"8080", "nginx (pid 812)"}},
        {"Apache, port held out of sight",
         kCommandApacheStartStop,
         "",
         "",
         8080,
         PortStatus::InUse,
         {},
         0,
         kStringApachePortError,
         {}},
        {"MySQL, port held by python3",
         kCommandMysqlStartStop,
         "",
         "",
         3306,
         PortStatus::InUse,
         {4711, "python3"},
         0,
         kStringMysqlStartError,
         {"포트 3306", "python3 (pid 4711)"}},
        {"MySQL, port held out of sight",
         kCommandMysqlStartStop,
         "",
         "",
         3306,
         PortStatus::InUse,
         {},
         0,
         kStringMysqlStartError,
         {"포트 3306 을(를) 다른 프로그램이 사용 중입니다."}},
        {"MySQL, port of my.cnf",
         kCommandMysqlStartStop,
         "[client]\nport=1\n[mysqld]\nport = 3307\n",
         "",
         3307,
         PortStatus::InUse,
         {77, "mariadbd"},
         0,
         kStringMysqlStartError,
         {"3307", "mariadbd (pid 77)"}},
        {"MySQL, port of the options",
         kCommandMysqlStartStop,
         "",
         "--port=3310",
         3310,
         PortStatus::InUse,
         {78, "nc"},
         0,
         kStringMysqlStartError,
         {"3310", "nc (pid 78)"}},
        {"MySQL, program missing",
         kCommandMysqlStartStop,
         "",
         "",
         3306,
         PortStatus::Free,
         {},
         win::kErrorFileNotFound,
         kStringMysqlStartError,
         {"설치 폴더에 서버 프로그램이 없습니다.", "(오류 2)"}},
        {"Apache, privileged port",
         kCommandApacheStartStop,
         "",
         "",
         80,
         PortStatus::Denied,
         {},
         0,
         kStringApacheStartError,
         {"80", "1024"}},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files and the ini are rewritten before each command, and the controller reads the
        // port from them. MySQL's port comes from the [mysqld] section or from --port in the
        // options, as the 3307 and 3310 cases show; the [client] line's port is not the one
        // checked.
        dir.Write("Server/MySQL/my.cnf", c.myCnf.empty() ? "[mysqld]\nport=3306\n" : c.myCnf);
        dir.Write("Server/Apache/conf/httpd.conf",
                  "Port " + std::to_string(c.command == kCommandApacheStartStop ? c.port : 8080) +
                      "\n");
        ini["MYSQL"]["MYSQL_OPTION_STR"] = c.options;
        WriteIni();
        network.ports = {{c.port, c.status}};
        network.owner = c.owner;
        processes.createResult = c.launch;
        view.messages.clear();
        processes.calls.clear();
        controller->OnCommand(c.command);
        ASSERT_EQ(view.messages.size(), 1u);
        const std::string& text = view.messages[0].text;
        EXPECT_EQ(view.messages[0].caption, Text(kStringCaption));
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(text.rfind(Text(c.message), 0), 0u) << text;
        // A case with no reason pieces needs the text to be the message alone.
        if (c.reason.empty()) {
            EXPECT_EQ(text, Text(c.message));
        }
        for (const std::string& piece : c.reason) {
            // Each piece is searched from after the leading message, so it must lie in the reason
            // part.
            EXPECT_NE(text.find(piece, Text(c.message).size()), std::string::npos)
                << piece << " in\n"
                << text;
        }
        // A launch is tried only when the port is free. The program-missing case launches once and
        // fails.
        EXPECT_EQ(processes.calls.size(), c.status == PortStatus::Free ? 1u : 0u)
            << "nothing launched on a port that is not free";
        timers.Advance(1000);
        // A second later the refresh shows the server Stopped.
        EXPECT_EQ(view.stateText[c.command == kCommandApacheStartStop ? MonitorServer::Apache
                                                                      : MonitorServer::Mysql],
                  Text(kStringStopped));
    }
}

// What failed is recorded as its kind with what the user needs to act on it (the port and
// who holds it, the missing program, the port only the administrator may use), beside the
// text the window showed: the command line and the status read it from there.
TEST_F(MonitorTest, StartFailuresAreRecordedWithTheirKindAndDetails) {
    struct Case {
        const char* name;
        int command;
        MonitorServer server;
        int port;
        PortStatus status;
        PortOwner owner;
        unsigned launch;
        ServerFailure::Kind kind;
        // The codes seen here: 1 for a taken port, 2 for a missing program, and the access-denied
        // code for both NoRights cases.
        unsigned code;
        std::string who;  // the owner as recorded
        std::string path; // the program as recorded
    } cases[] = {
        {"Apache, port held by nginx",
         kCommandApacheStartStop,
         MonitorServer::Apache,
         8080,
         PortStatus::InUse,
         {812, "nginx"},
         0,
         ServerFailure::Kind::PortTaken,
         1,
         "nginx (pid 812)",
         ""},
        {"MySQL, port held out of sight",
         kCommandMysqlStartStop,
         MonitorServer::Mysql,
         3306,
         PortStatus::InUse,
         {},
         0,
         ServerFailure::Kind::PortTaken,
         1,
         "",
         ""},
        {"MySQL, program missing",
         kCommandMysqlStartStop,
         MonitorServer::Mysql,
         3306,
         PortStatus::Free,
         {},
         win::kErrorFileNotFound,
         ServerFailure::Kind::ProgramMissing,
         2,
         "",
         "Server/MySQL/bin/mysqld.exe"},
        {"Apache, privileged port",
         kCommandApacheStartStop,
         MonitorServer::Apache,
         80,
         PortStatus::Denied,
         {},
         0,
         ServerFailure::Kind::NoRights,
         win::kErrorAccessDenied,
         "",
         ""},
        {"Apache, program refused",
         kCommandApacheStartStop,
         MonitorServer::Apache,
         8080,
         PortStatus::Free,
         {},
         win::kErrorAccessDenied,
         ServerFailure::Kind::NoRights,
         win::kErrorAccessDenied,
         "",
         "Server/Apache/Apache.exe"},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("Server/Apache/conf/httpd.conf",
                  "Port " + std::to_string(c.server == MonitorServer::Apache ? c.port : 8080) +
                      "\n");
        network.ports = {{c.port, c.status}};
        network.owner = c.owner;
        processes.createResult = c.launch;
        // count grows by one per failure, so each case reads it before acting and checks its own
        // increment.
        const unsigned before = controller->LastFailure(c.server).count;
        view.messages.clear();
        controller->OnCommand(c.command);
        ASSERT_EQ(view.messages.size(), 1u);
        const ServerFailureRecord record = controller->LastFailure(c.server);
        EXPECT_EQ(record.count, before + 1);
        // The record's text is the shown message passed through MessageOnOneLine.
        EXPECT_EQ(record.text, MessageOnOneLine(view.messages[0].text));
        EXPECT_EQ(record.last.kind, c.kind);
        EXPECT_EQ(record.last.code, c.code);
        EXPECT_EQ(record.last.port, c.port);
        EXPECT_EQ(record.last.owner, c.who);
        // The recorded path is the program's full path under the fixture directory, and it is
        // empty when no launch was tried.
        EXPECT_EQ(record.last.path, c.path.empty() ? "" : dir.File(c.path));
        timers.Advance(1000);
    }
}

// MariaDB that is launched but ends right away did not start: the window says so with the
// cause its error log gained since the launch (not an older one); an end later on is no
// failed start.
TEST_F(MonitorTest, MysqlEndingRightAfterItsLaunchSaysWhyFromItsLog) {
    const std::string log = dir.Path() + "Server/MySQL/data/mysqld.err";
    // my.cnf points log-error at an absolute path that already holds an older error before the
    // launch.
    dir.Write("Server/MySQL/my.cnf", "[mysqld]\nport=3306\nlog-error=" + log + "\n");
    dir.Write("Server/MySQL/data/mysqld.err", "0 [ERROR] an old error of an earlier start\n");
    ASSERT_TRUE(Start());
    controller->OnCommand(kCommandMysqlStartStop);
    ASSERT_TRUE(view.messages.empty());
    const int pid = mysql->GetProcessInfo().processId;
    // A positive pid shows the process was launched.
    ASSERT_GT(pid, 0);
    timers.Advance(700);
    EXPECT_EQ(mysql->GetState(), Running);
    // Two new lines follow the old one. The message carries the text after "[ERROR] " of the first
    // new line, not the old error and not "Aborting".
    dir.Write("Server/MySQL/data/mysqld.err",
              "0 [ERROR] an old error of an earlier start\n"
              "2026-12-13  5:20:01 0 [ERROR] mariadbd: unknown option '--bad'\n"
              "2026-12-13  5:20:01 0 [ERROR] Aborting\n");
    // The process ends within the start watch, so its end counts as a failed start of kind
    // EndedAtStart.
    processes.alive.erase(pid);
    timers.Advance(1400);
    EXPECT_EQ(mysql->GetState(), Stopped);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text,
              Text(kStringMysqlStartError) + "\n\nmariadbd: unknown option '--bad'");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(controller->LastFailure(MonitorServer::Mysql).last.kind,
              ServerFailure::Kind::EndedAtStart);
    EXPECT_EQ(controller->LastFailure(MonitorServer::Mysql).last.detail,
              "mariadbd: unknown option '--bad'");

    // Up for longer than the start: its end is no failed start.
    view.messages.clear();
    controller->OnCommand(kCommandMysqlStartStop);
    // 700 ms times kStartWatchPolls + 1 runs past the start watch, and an end after that brings no
    // message.
    timers.Advance(700 * (CServerControl::kStartWatchPolls + 1));
    ASSERT_EQ(mysql->GetState(), Running);
    processes.alive.erase(mysql->GetProcessInfo().processId);
    timers.Advance(1400);
    EXPECT_EQ(mysql->GetState(), Stopped);
    EXPECT_TRUE(view.messages.empty()) << view.messages[0].text;
}

TEST_F(MonitorTest, MysqlButtonsHandOverPasswordAndOptionsReadAgain) {
    ASSERT_TRUE(Start());
    // The password and options are written after Start(). The start command reads them again and
    // hands them to the server object and its command line.
    ini["MYSQL"] = {{"MYSQL_ROOT_PASS", "new pass"}, {"MYSQL_OPTION_STR", "--skip-bdb"}};
    WriteIni();
    RunServer(kCommandMysqlStartStop);
    EXPECT_EQ(mysql->GetRootPassword(), "new pass");
    EXPECT_EQ(mysql->GetOptions(), "--skip-bdb");
    EXPECT_TRUE(processes.Ran("--standalone --skip-bdb"));
}

// Switching a running Apache to service mode stops it first, and installs the service only once
// the process has ended.
TEST_F(MonitorTest, ServiceModeSwitchStopsTheServerThenInstallsTheService) {
    ASSERT_TRUE(Start());
    RunServer(kCommandApacheStartStop);
    processes.apacheStops = false;
    controller->OnCommand(kCommandApacheServiceMode);
    // The box is checked at once and the command disabled, but the install waits for the stop.
    EXPECT_TRUE(view.serviceMode[MonitorServer::Apache]);
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandApacheServiceMode));
    EXPECT_FALSE(processes.Ran("-k install"));
    // Apache's own buttons wait for the switch; MySQL's do not.
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandApacheStartStop));
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandApacheRestart));
    EXPECT_TRUE(controller->IsCommandEnabled(kCommandMysqlStartStop));
    // The window stays live while it waits: the refresh runs.
    timers.Advance(2000);
    EXPECT_EQ(view.stateText[MonitorServer::Apache], Text(kStringStopping));
    // Once the process ends, the next refresh installs the service under HVX_APACHE and leaves
    // Apache stopped.
    processes.alive.erase(processes.apachePid);
    timers.Advance(1000);
    EXPECT_TRUE(processes.Ran("Apache.exe -k install -n HVX_APACHE"));
    EXPECT_TRUE(apache->IsServiceMode());
    EXPECT_EQ(apache->GetState(), Stopped); // not started again
    EXPECT_TRUE(view.serviceMode[MonitorServer::Apache]);
    EXPECT_TRUE(view.serviceModeEnabled[MonitorServer::Apache]);

    // And back: a stopped server is switched at once.
    controller->OnCommand(kCommandApacheServiceMode);
    EXPECT_TRUE(processes.Ran("Apache.exe -k uninstall -n HVX_APACHE"));
    EXPECT_FALSE(apache->IsServiceMode());
    EXPECT_FALSE(view.serviceMode[MonitorServer::Apache]);
    // Switching back on a stopped server uninstalls at once and shows no message.
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(MonitorTest, AServerThatIsBeingLaunchedKeepsItsMode) {
    ASSERT_TRUE(Start());
    // While MySQL is Starting, the mode command is disabled and ignored. After the next refresh it
    // is enabled again.
    controller->OnCommand(kCommandMysqlStartStop);
    ASSERT_EQ(mysql->GetState(), Starting);
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandMysqlServiceMode));
    controller->OnCommand(kCommandMysqlServiceMode);
    EXPECT_FALSE(mysql->IsServiceMode());
    EXPECT_FALSE(processes.Ran("--install"));
    timers.Advance(1000);
    EXPECT_FALSE(view.serviceMode[MonitorServer::Mysql]);
    EXPECT_TRUE(controller->IsCommandEnabled(kCommandMysqlServiceMode));
}

TEST_F(MonitorTest, ServiceModeWaitGivesUpAfterThirtySeconds) {
    ASSERT_TRUE(Start());
    RunServer(kCommandMysqlStartStop);
    // The process outlives mysqladmin, so the wait for the stop never ends on its own.
    processes.mysqlStops = false; // a wrong stored root password: mysqladmin is refused
    controller->OnCommand(kCommandMysqlServiceMode);
    EXPECT_TRUE(processes.Ran("mysqladmin"));
    // No message at 29 s; by 30.5 s the wait has given up, with a message naming MySQL. The box is
    // unchecked but enabled, and neither install nor remove was run.
    timers.Advance(29000);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.serviceMode[MonitorServer::Mysql]);
    timers.Advance(1500);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("MySQL"), std::string::npos);
    EXPECT_FALSE(view.serviceMode[MonitorServer::Mysql]);
    EXPECT_TRUE(view.serviceModeEnabled[MonitorServer::Mysql]);
    EXPECT_FALSE(mysql->IsServiceMode());
    EXPECT_FALSE(processes.Ran("--install"));
    EXPECT_FALSE(processes.Ran("--remove"));
    // Later refreshes keep the box as it was.
    timers.Advance(3000);
    EXPECT_FALSE(view.serviceMode[MonitorServer::Mysql]);
}

TEST_F(MonitorTest, ServiceModeServerStartsAndStopsThroughTheServiceManager) {
    // A stopped HVX_MYSQL service puts MySQL in service mode at start-up. Start and stop go
    // through the service manager, and each refresh shows the service's own state.
    services.states["HVX_MYSQL"] = win::kServiceStopped;
    services.startTypes["HVX_MYSQL"] = win::kStartManual;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(controller->IsServiceMode(MonitorServer::Mysql));
    controller->OnCommand(kCommandMysqlStartStop);
    EXPECT_EQ(services.started, std::vector<std::string>{"HVX_MYSQL"});
    timers.Advance(1000);
    EXPECT_EQ(view.stateText[MonitorServer::Mysql], Text(kStringStarting));
    services.states["HVX_MYSQL"] = win::kServiceRunning;
    timers.Advance(1000);
    EXPECT_EQ(view.stateText[MonitorServer::Mysql], Text(kStringRunning));
    controller->OnCommand(kCommandMysqlStartStop);
    EXPECT_EQ(services.stopped, std::vector<std::string>{"HVX_MYSQL"});
    // The stop goes to the service manager alone; mysqladmin is not run.
    EXPECT_FALSE(processes.Ran("mysqladmin"));
}

} // namespace

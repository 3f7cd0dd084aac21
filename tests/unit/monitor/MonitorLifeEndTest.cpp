// The end of the monitor: console servers stopped, service-mode servers left running, the
// same for every way out; and the notifier click that hands over to the updater.
#include "MonitorFakes.h"

#include "core/monitor/MonitorRunEnd.h"
#include "core/system/WindowsCodes.h"

using namespace hvx;
using namespace hvx::test;

namespace {

TEST_F(MonitorTest, ShutdownStopsConsoleServersWithTheStoredPassword) {
    ASSERT_TRUE(Start());
    RunServer(kCommandApacheStartStop);
    RunServer(kCommandMysqlStartStop);
    ini["MYSQL"]["MYSQL_ROOT_PASS"] = "at the end";
    WriteIni();
    processes.calls.clear();
    controller->OnCommand(kCommandExit);
    EXPECT_EQ(view.quitCodes, std::vector<int>{0});
    EXPECT_TRUE(processes.Ran("Apache.exe -k shutdown"));
    EXPECT_TRUE(processes.Ran("mysqladmin"));
    EXPECT_EQ(mysql->GetRootPassword(), "at the end");
    EXPECT_FALSE(view.tray);
    for (int id : {kTimerStartup, kTimerRefresh, kTimerDdns, kTimerVersionCheck})
        EXPECT_FALSE(timers.IsTimerActive(id)) << id;
    // Once only, whatever asks again (a signal after the exit command).
    const auto calls = processes.calls.size();
    controller->Shutdown();
    controller->Quit(0);
    EXPECT_EQ(processes.calls.size(), calls);
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandApacheStartStop));
    controller->OnCommand(kCommandApacheStartStop);
    EXPECT_EQ(processes.calls.size(), calls);
}

// The end of a run, the same with or without windows: a language change hands the running
// servers to the next monitor (started once the channel is let go), unless it cannot be
// started; any other end stops the console servers and waits until they are gone.
TEST_F(MonitorTest, TheRunEndsByRelaunchingOrByStoppingTheServers) {
    struct Case {
        const char* name;
        bool canRelaunch; // the program can start a monitor again
        int command;
        bool relaunchStarts; // what starting it gives
        MonitorRunEnd::Way way;
    } cases[] = {
        {"exit", true, kCommandExit, true, MonitorRunEnd::Way::ServersStopped},
        {"language change", true, kCommandLangEnglish, true, MonitorRunEnd::Way::Relaunched},
        {"language change, start refused", true, kCommandLangEnglish, false,
         MonitorRunEnd::Way::RelaunchFailed},
        {"language change, no way to start again", false, kCommandLangEnglish, true,
         MonitorRunEnd::Way::ServersStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        view = RecordingView{};
        processes.calls.clear();
        ini["Halvex"]["LANG"] = "LANG_KR";
        relaunch = c.canRelaunch;
        ASSERT_TRUE(Start());
        RunServer(kCommandApacheStartStop);
        RunServer(kCommandMysqlStartStop);
        controller->OnCommand(c.command);
        std::vector<std::string> steps;
        MonitorRunEnd::Hooks hooks{[&] { steps.push_back("release"); },
                                   [&](std::string& error) {
                                       steps.push_back("relaunch");
                                       if (!c.relaunchStarts)
                                           error = "no display";
                                       return c.relaunchStarts;
                                   },
                                   nullptr};
        ExitStopLimits limits;
        limits.gracefulMs = 1000;
        const MonitorRunEnd end =
            MonitorRunEnd::Finish(*controller, *apache, *mysql, processes, limits, hooks);
        EXPECT_EQ(end.way, c.way);
        const bool handedOver = c.way != MonitorRunEnd::Way::ServersStopped;
        const std::vector<std::string> expected =
            handedOver ? std::vector<std::string>{"release", "relaunch"}
                       : std::vector<std::string>{};
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(end.error, c.way == MonitorRunEnd::Way::RelaunchFailed ? "no display" : "");
        // The servers keep running for the next monitor, or are gone.
        EXPECT_EQ(processes.Ran("Apache.exe -k shutdown"), !handedOver);
        EXPECT_EQ(processes.Ran("mysqladmin"), !handedOver);
        EXPECT_EQ(apache->GetState(), handedOver ? Running : Stopped);
        EXPECT_EQ(mysql->GetState(), handedOver ? Running : Stopped);
        EXPECT_TRUE(end.left.empty());
    }
}

TEST_F(MonitorTest, ShutdownReadsThePasswordWithAnEmptyDefault) {
    ini["MYSQL"].erase("MYSQL_ROOT_PASS");
    ASSERT_TRUE(Start());
    RunServer(kCommandMysqlStartStop);
    EXPECT_EQ(mysql->GetRootPassword(), "tamborel"); // the button's default
    controller->Shutdown();
    EXPECT_EQ(mysql->GetRootPassword(), "");
    EXPECT_TRUE(processes.Ran("mysqladmin.exe\" -uroot shutdown"));
}

TEST_F(MonitorTest, ALongRootPasswordIsReadWhole) {
    const std::string longPass(150, 'p');
    ini["MYSQL"]["MYSQL_ROOT_PASS"] = longPass;
    ASSERT_TRUE(Start());
    RunServer(kCommandMysqlStartStop);
    EXPECT_EQ(mysql->GetRootPassword(), longPass);
    controller->Shutdown();
    EXPECT_EQ(mysql->GetRootPassword(), longPass);
}

TEST_F(MonitorTest, ShutdownStopsAServerThatWasJustLaunched) {
    ASSERT_TRUE(Start());
    controller->OnCommand(kCommandApacheStartStop);
    ASSERT_EQ(apache->GetState(), Starting); // the poller has not seen it yet
    controller->Shutdown();
    EXPECT_TRUE(processes.Ran("Apache.exe -k shutdown"));
}

TEST_F(MonitorTest, ShutdownLeavesServiceModeServersRunning) {
    for (const char* name : {"HVX_APACHE", "HVX_MYSQL"}) {
        services.states[name] = win::kServiceRunning;
        services.startTypes[name] = win::kStartAutomatic;
    }
    ASSERT_TRUE(Start());
    timers.Advance(1000);
    ASSERT_EQ(apache->GetState(), Running);
    ASSERT_EQ(mysql->GetState(), Running);
    controller->Quit(0);
    EXPECT_TRUE(services.stopped.empty());
    EXPECT_TRUE(processes.calls.empty());
    EXPECT_EQ(services.states["HVX_APACHE"], win::kServiceRunning);
    EXPECT_FALSE(view.tray);
}

TEST_F(MonitorTest, PendingRequestsAreDroppedAtShutdown) {
    ini["DDNS"] = {{"DDNS_USERID", "me"}, {"DDNS_USERPS", "pw"}};
    ASSERT_TRUE(Start());
    controller->OnCommand(kCommandUpdateHalvexnet);
    EXPECT_EQ(runner.Pending(), 1u);
    controller->Shutdown();
    EXPECT_EQ(runner.Pending(), 0u);
    controller->OnCommand(kCommandUpdateHalvexnet);
    EXPECT_EQ(runner.Pending(), 0u);
}

TEST_F(MonitorTest, NotifierClickStartsTheUpdaterOnlyWhileTheUpdateIsTheLastNews) {
    ini["DDNS"] = {{"DNIP_USERID", ""}};
    ASSERT_TRUE(Start());
    RunServer(kCommandApacheStartStop);
    http.PushBody("VERSION=200701010\nmore\n");
    timers.Advance(20000);
    ASSERT_EQ(runner.Pending(), 1u);
    EXPECT_FALSE(timers.IsTimerActive(kTimerVersionCheck));
    runner.RunAll();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, "http://127.0.0.1:9/v5/version.ini");
    ASSERT_EQ(view.popups.size(), 1u);
    EXPECT_EQ(view.popups[0].which, MonitorNotifier::Update);
    EXPECT_EQ(view.popups[0].text, Text(kStringUpdateFound));
    EXPECT_TRUE(controller->IsUpdateAvailable());

    // A DNIP update, even with no account, makes the click only show the window.
    controller->OnCommand(kCommandUpdateDnip);
    runner.RunAll();
    EXPECT_FALSE(controller->IsUpdateAvailable());
    view.window = "hidden";
    controller->OnNotifierClick();
    EXPECT_EQ(view.window, "shown");
    EXPECT_TRUE(view.quitCodes.empty());

    // Announced again (a new run of the check): the click starts the updater and ends the
    // monitor, stopping the console server on the way.
    controller.reset();
    apache.reset();
    mysql.reset();
    processes.calls.clear();
    view = RecordingView{};
    http.PushBody("VERSION=200701010\n");
    ASSERT_TRUE(Start(true));
    RunServer(kCommandApacheStartStop);
    timers.Advance(20000);
    ASSERT_TRUE(controller->IsUpdateAvailable());
    controller->OnNotifierClick();
    EXPECT_TRUE(processes.Ran("\"" + dir.Path() + "HVX_Update.exe\""));
    EXPECT_EQ(view.quitCodes, std::vector<int>{0});
    EXPECT_TRUE(processes.Ran("Apache.exe -k shutdown"));
}

TEST_F(MonitorTest, AMissingUpdaterKeepsTheMonitorRunning) {
    http.PushBody("VERSION=200701010\n");
    ASSERT_TRUE(Start(true));
    timers.Advance(20000);
    ASSERT_TRUE(controller->IsUpdateAvailable());
    processes.detachedResult = win::kErrorFileNotFound;
    controller->OnNotifierClick();
    EXPECT_TRUE(view.quitCodes.empty());
    EXPECT_FALSE(controller->IsShutDown());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("HVX_Update.exe"), std::string::npos);
}

} // namespace

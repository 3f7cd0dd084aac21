// Start-up of the monitor controller: the install check, the settings, the order of its
// steps, the auto-start flags, the tray and its absence.
#include "MonitorFakes.h"

#include "core/system/WindowsCodes.h"

using namespace hvx;
using namespace hvx::test;

namespace {

// With the fixture's defaults, Start() succeeds and shows no message. Every check before the first
// Advance reads what the view recorded during start-up itself, before any timer has fired.
TEST_F(MonitorTest, StartUpWritesBothStatusTextsAndStartsTheThreeTimers) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(view.title, Text(kStringCaption));
    // The remembered states start at -1: both Stopped servers get their text at once.
    EXPECT_EQ(view.stateText[MonitorServer::Apache], Text(kStringStopped));
    EXPECT_EQ(view.stateText[MonitorServer::Mysql], Text(kStringStopped));
    EXPECT_EQ(view.startStopCaption[MonitorServer::Apache], Text(kStringStart));
    EXPECT_EQ(view.restartCaption[MonitorServer::Mysql], Text(kStringRestart));
    EXPECT_TRUE(view.startStopEnabled[MonitorServer::Apache]);
    EXPECT_FALSE(view.restartEnabled[MonitorServer::Apache]);
    EXPECT_FALSE(view.restartEnabled[MonitorServer::Mysql]);
    EXPECT_FALSE(view.serviceMode[MonitorServer::Apache]);
    // Intervals are in milliseconds: 20 s, 3 s and 1 s. The DDNS timer is armed only when its
    // auto-update flag is set, and the default ini does not set it.
    EXPECT_EQ(timers.IntervalOf(kTimerVersionCheck), 20000u);
    EXPECT_EQ(timers.IntervalOf(kTimerStartup), 3000u);
    EXPECT_EQ(timers.IntervalOf(kTimerRefresh), 1000u);
    EXPECT_FALSE(timers.IsTimerActive(kTimerDdns));
    // The tray icon with tooltip 104 and the balloon 116 / 104 for 10 s.
    EXPECT_TRUE(view.tray);
    EXPECT_EQ(view.trayTooltip, Text(kStringCaption));
    EXPECT_EQ(view.balloonText, Text(kStringTrayBalloon));
    EXPECT_EQ(view.balloonTitle, Text(kStringCaption));
    EXPECT_EQ(view.balloonSeconds, 10);
    // The look is an optional filled in during start-up, so has_value guards the dereferences that
    // follow.
    ASSERT_TRUE(view.look.has_value());
    EXPECT_EQ(view.look->skinBitmap, 181);
    EXPECT_EQ(view.look->fontFace, "Arial");
    EXPECT_EQ(view.look->hoverStyle, 4);
    EXPECT_EQ(view.look->hoverColor, 0x0000C8u);
    EXPECT_TRUE(view.messages.empty());

    // Timer 10, once after 3 s: version label and the two service names.
    timers.Advance(2999);
    // Advance moves the fake clock. At 2999 ms the one-shot start-up timer has not fired, so no
    // version label exists yet.
    EXPECT_FALSE(view.version.has_value());
    // The extra millisecond reaches exactly 3000 ms, the start-up timer's interval. Its handler
    // runs here and then kills its own timer, as the last check shows.
    timers.Advance(1);
    EXPECT_EQ(view.version.value_or(""), "Ver:200601230");
    EXPECT_EQ(view.accountStatus[MonitorAccount::Halvexnet], Text(kStringHalvexnetService));
    EXPECT_EQ(view.accountStatus[MonitorAccount::Dnip], Text(kStringDnipService));
    EXPECT_FALSE(timers.IsTimerActive(kTimerStartup));
}

TEST_F(MonitorTest, MissingConfigurationFileShowsMessage139AndStartsNothing) {
    // Each of the five files is removed in turn while both auto-start flags are set. This shows
    // the install check runs before anything the flags would launch.
    for (const char* file : {"Server/Apache/conf/httpd.conf", "Server/Apache/conf/mod/mod_php.conf",
                             "Server/Apache/conf/mod/mod_cgi_php.conf",
                             "Server/Apache/conf/virtual/hosts.conf", "Server/PHP4/PHP.INI"}) {
        SCOPED_TRACE(file);
        // The file's contents are kept and written back at the end of the pass, so each pass has
        // only its own file missing.
        const std::string saved = TempDir::Read(dir.File(file));
        std::filesystem::remove(dir.File(file));
        ini["Halvex"]["AUTO_START_APACHE"] = "Y";
        ini["Halvex"]["AUTO_START_MYSQL"] = "Y";
        // A fresh RecordingView for each pass, so the message and quit-code checks see only this
        // pass's start.
        view = RecordingView{};
        EXPECT_FALSE(Start());
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].text, Text(kStringConfigMissing));
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Stop);
        // After the stop message, the controller asks to quit exactly once, with code 0.
        EXPECT_EQ(view.quitCodes, std::vector<int>{0});
        // 30 s covers the 3 s start-up timer and many refresh ticks. None of them may launch a
        // process, show a tray or send a request, which means no timer was left running.
        timers.Advance(30000);
        EXPECT_TRUE(processes.calls.empty());
        EXPECT_FALSE(view.tray);
        EXPECT_TRUE(http.requests.empty());
        // The failed controller is dropped before the next pass calls Start() again.
        controller.reset();
        dir.Write(file, saved);
    }
}

// Every combination of the start-up flags, three seconds after start.
TEST_F(MonitorTest, StartUpFlagsTable) {
    // One flag per bit: bit 0 Apache, bit 1 MySQL, bit 2 tray, bit 3 DDNS. For example, bits 5
    // means Apache and tray on, MySQL and DDNS off.
    for (int bits = 0; bits < 16; ++bits) {
        const bool apacheFlag = bits & 1, mysqlFlag = bits & 2, trayFlag = bits & 4,
                   ddnsFlag = bits & 8;
        SCOPED_TRACE("apache " + std::to_string(apacheFlag) + " mysql " +
                     std::to_string(mysqlFlag) + " tray " + std::to_string(trayFlag) + " ddns " +
                     std::to_string(ddnsFlag));
        // The fixture is not rebuilt between passes, so every fake is reset by hand. CancelAll
        // drops background jobs still queued from the previous pass.
        controller.reset();
        apache.reset();
        mysql.reset();
        processes.calls.clear();
        processes.alive.clear();
        http.requests.clear();
        runner.CancelAll();
        view = RecordingView{};
        ini["Halvex"]["AUTO_START_APACHE"] = apacheFlag ? "Y" : "N";
        // MySQL's flag is written as "Yes"/"no" while the others use "Y"/"N". The expectations
        // below need both spellings to read as on and off.
        ini["Halvex"]["AUTO_START_MYSQL"] = mysqlFlag ? "Yes" : "no";
        ini["Halvex"]["AUTO_TRAY"] = trayFlag ? "Y" : "N";
        // The whole DDNS section is replaced, with a five-minute update interval and credentials
        // for both update services.
        ini["DDNS"] = {{"DDNS_AUTO_UPDATE", ddnsFlag ? "Y" : "N"},
                       {"DDNS_AUTO_TIME", "5"},
                       {"DDNS_USERID", "me"},
                       {"DDNS_USERPS", "pw"},
                       {"DNIP_USERID", "me"},
                       {"DNIP_USERPS", "pw"}};
        ASSERT_TRUE(Start());

        // Just before the 3 s start-up step, nothing is launched, the window is shown and no DDNS
        // job is queued, whatever the flags.
        timers.Advance(2999);
        EXPECT_FALSE(processes.Ran("Apache.exe -k start"));
        EXPECT_EQ(view.window, "shown");
        EXPECT_EQ(runner.Pending(), 0u);

        // At 3000 ms the start-up step acts on every flag at once.
        timers.Advance(1);
        EXPECT_EQ(processes.Ran("Apache.exe -k start"), apacheFlag);
        EXPECT_EQ(processes.Ran("--standalone"), mysqlFlag);
        EXPECT_EQ(view.window, trayFlag ? "hidden" : "shown");
        // HALVEXNET first, then DNIP; timer 30 every DDNS_AUTO_TIME minutes.
        EXPECT_EQ(runner.Pending(), ddnsFlag ? 2u : 0u);
        // 5 minutes times 60000 ms gives 300000 ms. With the flag off the timer is never set and
        // IntervalOf reads 0.
        EXPECT_EQ(timers.IntervalOf(kTimerDdns), ddnsFlag ? 5u * 60000u : 0u);
        // Queued DDNS jobs send their requests only when the runner runs them. That keeps their
        // order checkable: index 0 holds the first service's request, index 1 the second's.
        runner.RunAll();
        ASSERT_EQ(http.requests.size(), ddnsFlag ? 2u : 0u);
        if (ddnsFlag) {
            EXPECT_NE(http.requests[0].url.find("/act_dnip5.html?act=update&userid=me"),
                      std::string::npos);
            EXPECT_NE(http.requests[1].url.find("/update.cgi?step=2&id=me"), std::string::npos);
        }

        // The next refresh shows what was started.
        timers.Advance(1000);
        // One refresh tick after the start-up step polls both server objects, so whatever was
        // started now reads Running.
        EXPECT_EQ(view.stateText[MonitorServer::Apache],
                  Text(apacheFlag ? kStringRunning : kStringStopped));
        EXPECT_EQ(view.stateText[MonitorServer::Mysql],
                  Text(mysqlFlag ? kStringRunning : kStringStopped));
    }
}

// HVX_APACHE is already a running service with automatic start. Start-up therefore puts Apache in
// service mode, and the auto-start flag must not start it a second time.
TEST_F(MonitorTest, AutoStartLeavesARunningServiceAlone) {
    ini["Halvex"]["AUTO_START_APACHE"] = "Y";
    services.states["HVX_APACHE"] = win::kServiceRunning;
    services.startTypes["HVX_APACHE"] = win::kStartAutomatic;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(controller->IsServiceMode(MonitorServer::Apache));
    EXPECT_TRUE(view.serviceMode[MonitorServer::Apache]);
    EXPECT_FALSE(controller->IsServiceMode(MonitorServer::Mysql));
    // After the start-up step, Apache reads Running from the service state, and no service start
    // was asked for.
    timers.Advance(3000);
    EXPECT_EQ(apache->GetState(), Running);
    EXPECT_TRUE(services.started.empty());
}

// servicesAvailable is cleared before Start(). Even an HVX_APACHE service with automatic start is
// then not taken as service mode, and both boxes are disabled.
TEST_F(MonitorTest, WithoutServiceManagerBothServiceBoxesAreDisabled) {
    servicesAvailable = false;
    services.startTypes["HVX_APACHE"] = win::kStartAutomatic;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(controller->IsServiceMode(MonitorServer::Apache));
    EXPECT_FALSE(view.serviceModeEnabled[MonitorServer::Apache]);
    EXPECT_FALSE(view.serviceModeEnabled[MonitorServer::Mysql]);
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandApacheServiceMode));
    // A service-mode command that arrives anyway leaves the box unchecked.
    controller->OnCommand(kCommandMysqlServiceMode);
    EXPECT_FALSE(view.serviceMode[MonitorServer::Mysql]);
}

// Without a user service manager the boxes say why, and "Services" says so instead of
// opening a terminal whose command can only fail.
TEST_F(MonitorTest, WithoutServiceManagerTheBoxesAndServicesSayWhy) {
    // The reason is compared in full. The same text is the tip of both boxes and the message of
    // the Services command.
    const std::string why =
        "이 사용자에게는 서비스 관리자(systemd --user)가 실행되고 있지 않아 서비스 모드를 쓸 수 "
        "없습니다.\nApache 와 MySQL 은 모니터가 실행하는 프로그램으로 동작합니다.";
    servicesAvailable = false;
    ASSERT_TRUE(Start());
    EXPECT_EQ(view.serviceModeTip[MonitorServer::Apache], why);
    EXPECT_EQ(view.serviceModeTip[MonitorServer::Mysql], why);
    // Start-up messages are cleared so only the Services command's message is counted.
    view.messages.clear();
    controller->OnCommand(kCommandServices);
    // shell.services records status requests, and it stays empty because no terminal is opened.
    EXPECT_TRUE(shell.services.empty());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, why);
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Information);
}

// With a service manager present, the tip map holds no entries at all. Services passes both
// service names in one request, Apache's first.
TEST_F(MonitorTest, WithServiceManagerTheBoxesHaveNoTipAndServicesOpensTheStatus) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(view.serviceModeTip.empty());
    controller->OnCommand(kCommandServices);
    ASSERT_EQ(shell.services.size(), 1u);
    EXPECT_EQ(shell.services[0], (std::vector<std::string>{"HVX_APACHE", "HVX_MYSQL"}));
}

// With no tray at all, start-up still starts both timers and sets the look, and Hide falls back to
// minimising the window.
TEST_F(MonitorTest, WithoutTrayEveryStepRunsAndHideMinimises) {
    view.trayAvailable = false;
    ini["Halvex"]["AUTO_START_APACHE"] = "Y";
    ASSERT_TRUE(Start());
    EXPECT_FALSE(controller->HasTray());
    EXPECT_TRUE(timers.IsTimerActive(kTimerRefresh));
    EXPECT_TRUE(timers.IsTimerActive(kTimerVersionCheck));
    EXPECT_TRUE(view.look.has_value());

    controller->OnCommand(kCommandHide);
    EXPECT_EQ(view.window, "minimised");
    // 4 s passes the 3 s start-up step and one refresh, so the auto-started Apache reads Running
    // while the window is minimised.
    timers.Advance(4000);
    EXPECT_EQ(view.stateText[MonitorServer::Apache], Text(kStringRunning));

    // Five more tries, 5 s apart; then it says so once.
    timers.Advance(21000);
    // trayAttempts counts the first try at start-up plus kTrayRetries retries. After the last
    // retry fails, a single Information message is shown.
    EXPECT_EQ(view.trayAttempts, 1 + kTrayRetries);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_FALSE(view.messages[0].text.empty());
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Information);
    // Another minute brings no further tries and no second message.
    timers.Advance(60000);
    EXPECT_EQ(view.trayAttempts, 1 + kTrayRetries);
    EXPECT_EQ(view.messages.size(), 1u);
}

// The tray is absent at start and appears before the retries run out. The retry that finds it
// takes the tray without any message.
TEST_F(MonitorTest, ATrayThatAppearsLaterIsTakenWithoutAMessage) {
    view.trayAvailable = false;
    ini["Halvex"]["AUTO_TRAY"] = "Y";
    ASSERT_TRUE(Start());
    // At 3000 ms AUTO_TRAY asks to hide the window, but with no tray it can only be minimised.
    timers.Advance(3000);
    EXPECT_EQ(view.window, "minimised"); // auto-tray without a tray
    view.trayAvailable = true;
    // Within these 7 s, the next retry after the tray became available takes it.
    timers.Advance(7000);
    EXPECT_TRUE(controller->HasTray());
    EXPECT_TRUE(view.tray);
    timers.Advance(60000);
    EXPECT_TRUE(view.messages.empty());
    // Once the tray exists, Hide hides the window instead of minimising it, and ShowMonitor brings
    // it back.
    controller->OnCommand(kCommandHide);
    EXPECT_EQ(view.window, "hidden");
    controller->OnCommand(kCommandShowMonitor);
    EXPECT_EQ(view.window, "shown");
}

} // namespace

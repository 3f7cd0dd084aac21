// Who asked for a server command, and what the start-up's auto-start may still do after
// someone did: a stop is never undone, and the command line hears its own failures
// instead of a box on the desktop.
#include "MonitorFakes.h"

namespace hvx::test {
namespace {

struct AutoStartCase {
    const char* name;
    bool autoStartServers;        // false: --no-autostart
    std::vector<int> beforeTimer; // commands in the three seconds before the auto-start
    CommandOrigin origin;
    ServerState apacheAfter, mysqlAfter;
};

class AutoStart : public MonitorTest, public ::testing::WithParamInterface<AutoStartCase> {};

TEST_P(AutoStart, OnlyServersNobodyCommandedStartByThemselves) {
    const AutoStartCase& c = GetParam();
    ini["Halvex"]["AUTO_START_APACHE"] = "Y";
    ini["Halvex"]["AUTO_START_MYSQL"] = "Y";
    autoStartServers = c.autoStartServers;
    ASSERT_TRUE(Start());
    for (int command : c.beforeTimer) {
        controller->OnCommand(command, c.origin);
        timers.Advance(700); // the poller sees the new state
    }
    timers.Advance(3000);
    timers.Advance(2000); // well past the auto-start
    EXPECT_EQ(apache->GetState(), c.apacheAfter);
    EXPECT_EQ(mysql->GetState(), c.mysqlAfter);
}

constexpr int kApache = kCommandApacheStartStop;
constexpr int kMysql = kCommandMysqlStartStop;

INSTANTIATE_TEST_SUITE_P(
    Table, AutoStart,
    ::testing::Values(
        AutoStartCase{"NothingAskedBothStart", true, {}, CommandOrigin::User, Running, Running},
        AutoStartCase{"NoAutoStartStartsNothing", false, {}, CommandOrigin::User, Stopped, Stopped},
        AutoStartCase{"StartThenStopOfBothStaysStopped",
                      true,
                      {kApache, kMysql, kApache, kMysql},
                      CommandOrigin::CommandLine,
                      Stopped,
                      Stopped},
        AutoStartCase{"StopOfOneKeepsTheOthersAutoStart",
                      true,
                      {kMysql, kMysql},
                      CommandOrigin::User,
                      Running,
                      Stopped},
        AutoStartCase{"AStartOfMysqlAloneWithoutAutoStart",
                      false,
                      {kMysql},
                      CommandOrigin::CommandLine,
                      Stopped,
                      Running}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorTest, CommandLineFailuresGoBackToItAndOpenNoBox) {
    ASSERT_TRUE(Start());
    network.ports[8080] = PortStatus::InUse;
    network.owner = {4711, "python3"};

    controller->OnCommand(kCommandApacheStartStop, CommandOrigin::CommandLine);
    EXPECT_TRUE(view.messages.empty()) << "no box waits on the desktop";
    ASSERT_EQ(view.notes.size(), 1u);
    const ServerFailureRecord first = controller->LastFailure(MonitorServer::Apache);
    EXPECT_EQ(first.count, 1u);
    EXPECT_NE(first.text.find("python3 (pid 4711)"), std::string::npos) << first.text;
    EXPECT_EQ(first.text.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(controller->LastFailure(MonitorServer::Mysql).count, 0u);

    // The same failure asked for at the desktop opens the box there, and counts too.
    timers.Advance(1000);
    controller->OnCommand(kCommandApacheStartStop, CommandOrigin::User);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("python3 (pid 4711)"), std::string::npos);
    EXPECT_EQ(controller->LastFailure(MonitorServer::Apache).count, 2u);
}

TEST_F(MonitorTest, AStopRefusedForTheCommandLineIsRecordedNotBoxed) {
    ASSERT_TRUE(Start());
    RunServer(kCommandMysqlStartStop);
    ASSERT_EQ(mysql->GetState(), Running);
    processes.mysqlStops = false;
    processes.mysqlStopRefusal =
        ChildExit{1, "error: 'Access denied for user 'root'@'127.0.0.1' (using password: YES)'\n"};
    controller->OnCommand(kCommandMysqlStartStop, CommandOrigin::CommandLine);
    timers.Advance(3000);
    EXPECT_EQ(mysql->GetState(), Running);
    EXPECT_TRUE(view.messages.empty());
    const ServerFailureRecord failure = controller->LastFailure(MonitorServer::Mysql);
    EXPECT_EQ(failure.count, 1u);
    EXPECT_NE(failure.text.find("the stored password is wrong"), std::string::npos) << failure.text;
    EXPECT_EQ(view.notes.size(), 1u);
}

// A port changed on the settings sheet applies when Apache restarts: until then the pages
// (and the command line's status) point where Apache really answers, and a running Apache
// is offered that restart at once.
TEST_F(MonitorTest, AChangedApachePortOffersARestartAndThePagesFollowApache) {
    ASSERT_TRUE(Start());
    RunServer(kCommandApacheStartStop);
    ASSERT_EQ(apache->GetState(), Running);
    EXPECT_EQ(controller->PageAddress(kCommandHomePage), "http://127.0.0.1:8080/");

    view.whileSettingsOpen = [&] {
        dir.Write("Server/Apache/conf/httpd.conf", "# test\nPort 8081\nListen 8081\n");
    };
    view.answerYes = false;
    controller->OnCommand(kCommandSettings);
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_NE(view.questions[0].text.find("8080"), std::string::npos)
        << "says where Apache answers until then: " << view.questions[0].text;
    EXPECT_EQ(apache->GetState(), Running) << "No restarts nothing";
    EXPECT_EQ(controller->PageAddress(kCommandHomePage), "http://127.0.0.1:8080/");
    controller->OnCommand(kCommandHomePage);
    ASSERT_FALSE(shell.opened.empty());
    EXPECT_EQ(shell.opened.back(), "http://127.0.0.1:8080/");

    // Unchanged settings ask nothing.
    view.whileSettingsOpen = nullptr;
    controller->OnCommand(kCommandSettings);
    EXPECT_EQ(view.questions.size(), 1u);

    // Yes restarts it on the new port.
    view.whileSettingsOpen = [&] {
        dir.Write("Server/Apache/conf/httpd.conf", "# test\nPort 8082\nListen 8082\n");
    };
    view.answerYes = true;
    controller->OnCommand(kCommandSettings);
    ASSERT_EQ(view.questions.size(), 2u);
    EXPECT_TRUE(apache->IsRestartPending() || apache->GetState() != Running);
    timers.Advance(3000);
    EXPECT_EQ(apache->GetState(), Running);
    EXPECT_EQ(controller->PageAddress(kCommandHomePage), "http://127.0.0.1:8082/");

    // A stopped Apache takes the file's port at its next start: nothing to ask.
    RunServer(kCommandApacheStartStop);
    ASSERT_EQ(apache->GetState(), Stopped);
    view.whileSettingsOpen = [&] {
        dir.Write("Server/Apache/conf/httpd.conf", "# test\nPort 8083\nListen 8083\n");
    };
    controller->OnCommand(kCommandSettings);
    EXPECT_EQ(view.questions.size(), 2u);
    EXPECT_EQ(controller->PageAddress(kCommandHomePage), "http://127.0.0.1:8083/");
}

} // namespace
} // namespace hvx::test

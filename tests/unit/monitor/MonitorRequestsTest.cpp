// The dynamic-DNS updates and the version check through the request runner: order,
// requests that are still under way, the status lines and notifiers.
#include "MonitorFakes.h"

using namespace hvx;
using namespace hvx::test;

namespace {

class MonitorRequestsTest : public MonitorTest {
protected:
    MonitorRequestsTest() {
        ini["DDNS"] = {{"DDNS_USERID", "me"},
                       {"DDNS_USERPS", "pw"},
                       {"DDNS_TITLE", "my site"},
                       {"DNIP_USERID", "dn"},
                       {"DNIP_USERPS", "dp"}};
    }
};

TEST_F(MonitorRequestsTest, AButtonPressedWhileItsRequestRunsDoesNothing) {
    ASSERT_TRUE(Start());
    controller->OnCommand(kCommandUpdateHalvexnet);
    EXPECT_FALSE(controller->IsCommandEnabled(kCommandUpdateHalvexnet));
    EXPECT_TRUE(controller->IsCommandEnabled(kCommandUpdateDnip));
    controller->OnCommand(kCommandUpdateHalvexnet);
    controller->OnCommand(kCommandUpdateHalvexnet);
    EXPECT_EQ(runner.Pending(), 1u);
    // Nothing was sent or shown yet: the window did not wait for the network.
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(view.accountStatus.count(MonitorAccount::Halvexnet), 0u);

    http.PushBody("UPDATE_COMPLETE");
    runner.RunAll();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, "http://127.0.0.1:9/act_dnip5.html?act=update&userid=me"
                                    "&userps=pw&port=8080&title=my%20site");
    EXPECT_EQ(view.accountStatus[MonitorAccount::Halvexnet], Text(129));
    ASSERT_EQ(view.popups.size(), 1u);
    EXPECT_EQ(view.popups[0].which, MonitorNotifier::Halvexnet);
    EXPECT_TRUE(controller->IsCommandEnabled(kCommandUpdateHalvexnet));

    // Nothing changed since the accepted update: no request, "정보일치" at once.
    controller->OnCommand(kCommandUpdateHalvexnet);
    runner.RunAll();
    EXPECT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(view.accountStatus[MonitorAccount::Halvexnet], Text(130));
}

TEST_F(MonitorRequestsTest, ResultsApplyInTheOrderTheRequestsWereMade) {
    ASSERT_TRUE(Start());
    http.PushBody("Your ip already registered");
    http.PushBody("VERSION=200701010\n");
    timers.Advance(19999);
    controller->OnCommand(kCommandUpdateDnip); // before the version check: its clear is first
    timers.Advance(1);
    EXPECT_EQ(runner.Pending(), 2u);
    runner.RunAll();
    EXPECT_EQ(view.accountStatus[MonitorAccount::Dnip], Text(134));
    EXPECT_TRUE(controller->IsUpdateAvailable());

    // The other way round: the DNIP update comes after the announcement and clears it.
    http.PushBody("Update was \ncompleted successfully");
    controller->OnCommand(kCommandUpdateDnip);
    runner.RunAll();
    EXPECT_EQ(view.accountStatus[MonitorAccount::Dnip], Text(133));
    EXPECT_FALSE(controller->IsUpdateAvailable());
}

TEST_F(MonitorRequestsTest, TimerThirtyRepeatsBothUpdatesAndSkipsOneStillRunning) {
    ini["DDNS"]["DDNS_AUTO_UPDATE"] = "Y";
    ini["DDNS"]["DDNS_AUTO_TIME"] = "1";
    ASSERT_TRUE(Start());
    timers.Advance(3000);
    EXPECT_EQ(runner.Pending(), 2u);
    EXPECT_EQ(timers.IntervalOf(kTimerDdns), 60000u);
    timers.Advance(60000); // both still under way: only the version check joins them
    EXPECT_EQ(runner.Pending(), 3u);
    runner.RunAll();
    timers.Advance(60000);
    EXPECT_EQ(runner.Pending(), 2u);
    runner.RunAll();
    EXPECT_EQ(http.requests.size(), 5u);
}

TEST_F(MonitorRequestsTest, AnIncompleteAccountSendsNothing) {
    ini["DDNS"] = {{"DDNS_USERID", "me"}, {"DNIP_USERPS", "dp"}};
    ASSERT_TRUE(Start(true));
    controller->OnCommand(kCommandUpdateHalvexnet);
    controller->OnCommand(kCommandUpdateDnip);
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(view.popups.empty());
}

// "Update" pressed without an account: the user is told, in the window's language, that the
// account is not set up; the timed updates stay silent about it.
TEST_F(MonitorRequestsTest, UpdateWithoutAnAccountSaysItIsNotSetUp) {
    ini["DDNS"] = {{"DDNS_USERID", "me"},
                   {"DNIP_USERPS", "dp"},
                   {"DDNS_AUTO_UPDATE", "Y"},
                   {"DDNS_AUTO_TIME", "1"}};
    ASSERT_TRUE(Start(true));
    timers.Advance(3000 + 60000);
    EXPECT_TRUE(view.messages.empty()) << view.messages[0].text;
    const std::size_t requests = http.requests.size(); // the version check's

    struct Case {
        int command;
        MonitorAccount status;
        const char* service;
    } cases[] = {{kCommandUpdateHalvexnet, MonitorAccount::Halvexnet, "HALVEXNET"},
                 {kCommandUpdateDnip, MonitorAccount::Dnip, "DNIP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        view.messages.clear();
        controller->OnCommand(c.command);
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].caption, Text(kStringCaption));
        EXPECT_EQ(view.messages[0].icon, MessageIcon::Information);
        EXPECT_EQ(view.messages[0].text, std::string(c.service) +
                                             " 계정이 설정되지 않았습니다.\n환경설정에서 아이디와 "
                                             "비밀번호를 입력하십시오.");
        EXPECT_EQ(view.accountStatus[c.status],
                  std::string(c.service) + " 계정이 설정되지 않았습니다.");
    }
    EXPECT_EQ(http.requests.size(), requests) << "nothing sent";
}

} // namespace

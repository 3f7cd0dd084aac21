// Broken settings: a Halvex5.ini full of garbage and DDNS_AUTO_TIME values that are no
// number of minutes.
#include "MonitorFakes.h"

using namespace hvx;
using namespace hvx::test;

namespace {

TEST(MonitorDdnsInterval, Table) {
    struct Row {
        const char* text;
        unsigned ms;
    };
    const Row rows[] = {
        {"60", 3600000u},
        {"1", 60000u},
        {" 5min", 300000u},
        {"0", 10u},
        {"", 10u},
        {"abc", 10u},
        {"-5", 10u},
        {"+2", 120000u},
        {"35791", 2147460000u},
        {"35792", 2147483647u},
        {"99999999999", 2147483647u},
        {"999999999999999999999999999999", 2147483647u},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CMonitorController::DdnsIntervalMs(row.text), row.ms) << row.text;
}

TEST_F(MonitorTest, GarbageInEveryKeyStillGivesAWorkingMonitor) {
    const std::string junk = "\x01\xff\xfe garbage \"'=[]; \xe2\x82";
    for (auto& [section, keys] : ini)
        for (auto& [key, value] : keys)
            if (key.find("_URL") == std::string::npos)
                value = junk;
    for (const char* key : {"AUTO_START_UPDATE", "VERSION"})
        ini["Halvex"][key] = junk;
    for (const char* key : {"MYSQL_OPTION_STR"})
        ini["MYSQL"][key] = junk;
    for (const char* key : {"DDNS_AUTO_TIME", "DDNS_USERID", "DDNS_USERPS", "DDNS_TITLE",
                            "DNIP_USERID", "DNIP_USERPS"})
        ini["DDNS"][key] = junk;
    ini["DDNS"]["DDNS_AUTO_UPDATE"] = "Y" + junk; // on, with an unusable interval
    ASSERT_TRUE(Start());
    timers.Advance(3000);
    // Flags that do not begin with "Y" are off; the version label shows what is there.
    EXPECT_TRUE(processes.calls.empty());
    EXPECT_EQ(view.window, "shown");
    EXPECT_EQ(view.version.value_or("").rfind("Ver:", 0), 0u);
    EXPECT_EQ(timers.IntervalOf(kTimerDdns), 10u);
    EXPECT_EQ(runner.Pending(), 2u);
    runner.RunAll();
    timers.Advance(100);
    // One request of each kind at a time, however often the timer fires.
    EXPECT_LE(runner.Pending(), 2u);
    runner.RunAll();
    RunServer(kCommandMysqlStartStop);
    EXPECT_EQ(mysql->GetState(), Running);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(MonitorTest, NegativeAndHugeAutoTimesGiveDefinedIntervals) {
    ini["DDNS"] = {{"DDNS_AUTO_UPDATE", "Y"}, {"DDNS_AUTO_TIME", "-5"}};
    ASSERT_TRUE(Start());
    timers.Advance(3000);
    EXPECT_EQ(timers.IntervalOf(kTimerDdns), 10u);
    controller.reset();
    ini["DDNS"]["DDNS_AUTO_TIME"] = "99999999999";
    ASSERT_TRUE(Start());
    timers.Advance(3000);
    EXPECT_EQ(timers.IntervalOf(kTimerDdns), 2147483647u);
}

} // namespace

#include "core/common/ManualTimerHost.h"

#include <gtest/gtest.h>

#include <string>

namespace hvx {
namespace {

TEST(ManualTimerHost, FiresDueTimersInOrderAndHonoursKill) {
    ManualTimerHost host;
    std::string log;
    host.SetTimer(20, 1000, [&] { log += "20@" + std::to_string(host.NowMs()) + " "; });
    host.SetTimer(10, 3000, [&] {
        log += "10@" + std::to_string(host.NowMs()) + " ";
        host.KillTimer(10); // a one-shot timer kills itself, as the monitor's do
    });
    host.Advance(3500);
    EXPECT_EQ(log, "20@1000 20@2000 10@3000 20@3000 "); // equal times: lower id first
    EXPECT_FALSE(host.IsTimerActive(10));
    EXPECT_TRUE(host.IsTimerActive(20));
    EXPECT_EQ(host.IntervalOf(20), 1000u);
    EXPECT_EQ(host.NowMs(), 3500u);
    host.SetTimer(20, 700, [&] { log += "r "; }); // restart with a new interval
    log.clear();
    host.Advance(1400);
    EXPECT_EQ(log, "r r ");
}

} // namespace
} // namespace hvx

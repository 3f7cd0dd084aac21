// The tray icon's badge and tooltip: which of the four badges both servers' states and
// failures give, how long a failure shows, and what the controller sends the view.
#include "MonitorFakes.h"

#include "core/monitor/TrayStatus.h"

using namespace hvx;
using namespace hvx::test;

namespace {

TEST(TrayStatus, BadgeOverBothServersStatesAndFailures) {
    struct Row {
        ServerState apache;
        bool apacheFailed;
        ServerState mysql;
        bool mysqlFailed;
        TrayBadge badge;
    };
    const Row rows[] = {
        {Running, false, Running, false, TrayBadge::BothRunning},
        {Running, false, Stopped, false, TrayBadge::OneRunning},
        {Stopped, false, Running, false, TrayBadge::OneRunning},
        {Running, false, Starting, false, TrayBadge::OneRunning},
        {Stopping, false, Running, false, TrayBadge::OneRunning},
        {Stopped, false, Stopped, false, TrayBadge::NoneRunning},
        {Starting, false, Stopping, false, TrayBadge::NoneRunning},
        {Starting, false, Starting, false, TrayBadge::NoneRunning},
        {Stopped, true, Stopped, false, TrayBadge::Failure},
        {Stopped, false, Stopped, true, TrayBadge::Failure},
        {Running, true, Running, false, TrayBadge::Failure}, // a stop it refused
        {Running, false, Stopped, true, TrayBadge::Failure},
        {Stopped, true, Stopped, true, TrayBadge::Failure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "apache " << row.apache << (row.apacheFailed ? "!" : "") << " mysql "
                     << row.mysql << (row.mysqlFailed ? "!" : ""));
        TrayStatus::Server apache{row.apache, row.apacheFailed, "", ""};
        TrayStatus::Server mysql{row.mysql, row.mysqlFailed, "", ""};
        EXPECT_EQ(TrayStatus::Decide(apache, mysql), row.badge);
    }
}

// A failure shows until that server next runs or is started again; the other server's
// states do not clear it, nor do its own stop or repeated states.
TEST(TrayStatus, AFailureShowsUntilThatServerRunsOrStartsAgain) {
    struct Step {
        MonitorServer server;
        std::optional<ServerState> state; // empty: a failure
        TrayBadge badge;
    };
    const MonitorServer A = MonitorServer::Apache, M = MonitorServer::Mysql;
    const Step steps[] = {
        {M, Starting, TrayBadge::NoneRunning},
        {M, Running, TrayBadge::OneRunning},
        {A, Starting, TrayBadge::OneRunning},
        {A, Stopped, TrayBadge::OneRunning},
        {A, std::nullopt, TrayBadge::Failure}, // ended right after its start
        {M, Stopping, TrayBadge::Failure},     // the other server: no change
        {M, Stopped, TrayBadge::Failure},
        {M, Starting, TrayBadge::Failure},
        {M, Running, TrayBadge::Failure},
        {A, Stopped, TrayBadge::Failure},     // the same state again
        {A, Starting, TrayBadge::OneRunning}, // started again
        {A, Running, TrayBadge::BothRunning},
        {M, std::nullopt, TrayBadge::Failure}, // a stop it refused: still running
        {M, Running, TrayBadge::Failure},      // still the same state
        {M, Stopping, TrayBadge::Failure},
        {M, Stopped, TrayBadge::Failure},
        {M, Running, TrayBadge::BothRunning}, // runs again (started from outside)
    };
    TrayStatus status;
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        if (step.state)
            status.NoteState(step.server, *step.state, "text");
        else
            status.NoteFailure(step.server, "why");
        EXPECT_EQ(status.Badge(), step.badge);
    }
}

TEST(TrayStatus, TooltipNamesBothServersStatesAfterTheFirstLine) {
    TrayStatus status;
    status.NoteState(MonitorServer::Apache, Running, "Running");
    status.NoteState(MonitorServer::Mysql, Stopped, "Stopped");
    EXPECT_EQ(status.Tooltip("Halvex"), "Halvex\nApache: Running\nMySQL: Stopped");
    EXPECT_EQ(status.Tooltip(""), "Apache: Running\nMySQL: Stopped");

    // A failure adds its reason, shortened on a character's boundary.
    std::string reason = "port 3306 is used by nginx; ";
    while (reason.size() < 2 * TrayStatus::kReasonMaxChars)
        reason += "포트 ";
    status.NoteFailure(MonitorServer::Mysql, reason);
    const std::string tip = status.Tooltip("Halvex");
    const std::string line = "\nMySQL: Stopped - port 3306 is used by nginx; ";
    ASSERT_NE(tip.find(line), std::string::npos) << tip;
    const std::string shown = tip.substr(tip.find(" - ") + 3);
    EXPECT_LE(shown.size(), TrayStatus::kReasonMaxChars + 3);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(reason.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "a prefix, cut whole";
}

// What the controller sends the view: the badge and the tooltip follow each state shown
// and each failure at once, and nothing is sent again while nothing changes.
TEST_F(MonitorTest, TrayBadgeAndTooltipFollowTheServers) {
    ASSERT_TRUE(Start());
    const auto tooltip = [&](unsigned apache, unsigned mysql, const std::string& reason = "") {
        return Text(kStringCaption) + "\nApache: " + Text(apache) + reason +
               "\nMySQL: " + Text(mysql);
    };
    ASSERT_FALSE(view.trayBadges.empty());
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::NoneRunning);
    EXPECT_EQ(view.trayStatusTooltip, tooltip(kStringStopped, kStringStopped));

    RunServer(kCommandMysqlStartStop);
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::OneRunning);
    EXPECT_EQ(view.trayStatusTooltip, tooltip(kStringStopped, kStringRunning));

    // Apache's port is taken: the failure shows at once, with its reason.
    network.ports[8080] = PortStatus::InUse;
    network.owner = {812, "nginx"};
    controller->OnCommand(kCommandApacheStartStop);
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::Failure);
    EXPECT_EQ(view.trayStatusTooltip.rfind(
                  Text(kStringCaption) + "\nApache: " + Text(kStringStopped) + " - ", 0),
              0u)
        << view.trayStatusTooltip;
    EXPECT_NE(view.trayStatusTooltip.find("nginx (pid 812)"), std::string::npos);
    EXPECT_EQ(view.trayStatusTooltip.substr(view.trayStatusTooltip.rfind('\n')),
              "\nMySQL: " + Text(kStringRunning));
    const std::size_t sent = view.trayBadges.size();
    timers.Advance(5000);
    EXPECT_EQ(view.trayBadges.size(), sent) << "idle ticks send nothing";

    // Started again, and running: the failure is gone.
    network.ports.clear();
    RunServer(kCommandApacheStartStop);
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::BothRunning);
    EXPECT_EQ(view.trayStatusTooltip, tooltip(kStringRunning, kStringRunning));

    // MySQL dies on its own.
    processes.alive.erase(processes.mysqlPid);
    mysql->PollStatus();
    controller->RefreshStatus();
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::OneRunning);
    EXPECT_EQ(view.trayStatusTooltip, tooltip(kStringRunning, kStringStopped));
}

// A start refused at once leaves the server Starting until the poll finds it gone; a refresh
// that comes first (a status request, an event of the other server) shows that Starting,
// which is no new start: the failure keeps showing.
TEST_F(MonitorTest, ARefusedStartKeepsItsFailureThroughItsLeftoverStarting) {
    ASSERT_TRUE(Start());
    network.ports[8080] = PortStatus::InUse;
    controller->OnCommand(kCommandApacheStartStop);
    ASSERT_EQ(view.trayBadges.back(), TrayBadge::Failure);
    ASSERT_EQ(apache->GetState(), Starting);
    controller->RefreshStatus();
    EXPECT_EQ(view.states[MonitorServer::Apache], Starting);
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::Failure);
    EXPECT_TRUE(controller->LastFailure(MonitorServer::Apache).standing);
    timers.Advance(1000);
    EXPECT_EQ(apache->GetState(), Stopped);
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::Failure);
    EXPECT_NE(view.trayStatusTooltip.find(" - "), std::string::npos) << view.trayStatusTooltip;

    // A start of its own lets it go.
    network.ports.clear();
    controller->OnCommand(kCommandApacheStartStop);
    EXPECT_FALSE(controller->LastFailure(MonitorServer::Apache).standing);
    timers.Advance(1000);
    EXPECT_EQ(apache->GetState(), Running);
    EXPECT_EQ(view.trayBadges.back(), TrayBadge::OneRunning);
}

} // namespace

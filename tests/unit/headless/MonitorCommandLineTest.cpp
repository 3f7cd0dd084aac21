// The monitor's command line: every mode, the server names, and the mistakes users make.
#include "core/headless/MonitorCommandLine.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// One parse row: the arguments, the expected mode and target, and for Invalid a piece the error
// must contain.
struct Case {
    std::vector<std::string> args;
    MonitorRunMode mode;
    ServerTarget target;
    std::string errorPart; // for Invalid: a piece of the message
};

class CommandLineTable : public ::testing::TestWithParam<Case> {};

// For a valid row the error must be empty and the target must match. For Invalid only the mode and
// the error piece are checked.
TEST_P(CommandLineTable, Parses) {
    const Case& c = GetParam();
    const MonitorCommandLine r = ParseMonitorCommandLine(c.args);
    EXPECT_EQ(r.mode, c.mode) << r.error;
    if (c.mode == MonitorRunMode::Invalid) {
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    } else {
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.target, c.target);
    }
}

using M = MonitorRunMode;
using T = ServerTarget;

// A server name may follow as the next argument or after "=", and "mariadb" counts as MySQL.
// Toolkit options with their values leave the mode as it would be without them. "--trust" and
// "--remove" may come in either order.
INSTANTIATE_TEST_SUITE_P(
    Modes, CommandLineTable,
    ::testing::Values(
        Case{{}, M::Window, T::All, ""}, Case{{"--headless"}, M::Headless, T::All, ""},
        Case{{"--status"}, M::Status, T::All, ""}, Case{{"--watch"}, M::Watch, T::All, ""},
        Case{{"--start", "apache"}, M::Start, T::Apache, ""},
        Case{{"--start=mysql"}, M::Start, T::Mysql, ""},
        Case{{"--start", "mariadb"}, M::Start, T::Mysql, ""},
        Case{{"--stop", "all"}, M::Stop, T::All, ""},
        Case{{"--restart=apache"}, M::Restart, T::Apache, ""},
        Case{{"--help"}, M::Help, T::All, ""}, Case{{"-h"}, M::Help, T::All, ""},
        Case{{"--version"}, M::Version, T::All, ""},
        // The new password comes from standard input, never from here.
        Case{{"--mysql-password"}, M::MysqlPassword, T::All, ""},
        // Toolkit options pass through to the window mode.
        Case{{"-platform", "offscreen"}, M::Window, T::All, ""},
        Case{{"-session", "1234abcd", "--headless"}, M::Headless, T::All, ""},
        // A monitor that starts no server by itself, with or without windows.
        Case{{"--headless", "--no-autostart"}, M::Headless, T::All, ""},
        Case{{"--no-autostart"}, M::Window, T::All, ""}, Case{{"--update"}, M::Update, T::All, ""},
        Case{{"--update", "--yes"}, M::Update, T::All, ""}, Case{{"--sites"}, M::Sites, T::All, ""},

        // The local HTTPS authority into the browsers' trust, and out again.
        Case{{"--trust"}, M::Trust, T::All, ""},
        Case{{"--trust", "--remove"}, M::Trust, T::All, ""},
        Case{{"--remove", "--trust"}, M::Trust, T::All, ""}));

// Server names are case-sensitive, and an empty value after "=" is an unknown server. Any two mode
// options conflict, even the same one given twice. "--no-autostart" is refused beside a client
// mode, and "--yes" and "--remove" are accepted only with their own mode.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, CommandLineTable,
    ::testing::Values(
        Case{{"--bogus"}, M::Invalid, T::All, "unknown option '--bogus'"},
        Case{{"-x"}, M::Invalid, T::All, "unknown option '-x'"},
        Case{{"--bogus=1"}, M::Invalid, T::All, "unknown option '--bogus=1'"},
        Case{{"status"}, M::Invalid, T::All, "unexpected argument 'status'"},
        Case{{"--start"}, M::Invalid, T::All, "needs the servers"},
        Case{{"--start", "nginx"}, M::Invalid, T::All, "unknown server 'nginx'"},
        Case{{"--stop="}, M::Invalid, T::All, "unknown server ''"},
        Case{{"--start", "Apache"}, M::Invalid, T::All, "unknown server 'Apache'"},
        Case{{"--status=now"}, M::Invalid, T::All, "takes no value"},
        Case{{"--watch", "apache"}, M::Invalid, T::All, "unexpected argument 'apache'"},
        Case{{"--watch", "--status"}, M::Invalid, T::All, "cannot be used together"},
        Case{{"--mysql-password=secret"}, M::Invalid, T::All, "takes no value"},
        Case{{"--mysql-password", "secret"}, M::Invalid, T::All, "unexpected argument"},
        Case{{"--start", "all", "--stop", "all"}, M::Invalid, T::All, "cannot be used together"},
        Case{{"--headless", "--status"}, M::Invalid, T::All, "cannot be used together"},
        Case{{"--status", "--status"}, M::Invalid, T::All, "cannot be used together"},
        Case{{"-platform"}, M::Invalid, T::All, "needs a value"},
        Case{{"--platform", "offscreen"}, M::Invalid, T::All, "unknown option"},
        Case{{"--start", "all", "--no-autostart"}, M::Invalid, T::All, "belongs to a monitor"},
        Case{{"--no-autostart", "--status"}, M::Invalid, T::All, "belongs to a monitor"},
        Case{{"--yes"}, M::Invalid, T::All, "goes with '--update'"},
        Case{{"--update=now"}, M::Invalid, T::All, "takes no value"},
        Case{{"--sites=all"}, M::Invalid, T::All, "takes no value"},
        Case{{"--sites", "--status"}, M::Invalid, T::All, "cannot be used together"},

        Case{{"--remove"}, M::Invalid, T::All, "goes with '--trust'"},
        Case{{"--status", "--remove"}, M::Invalid, T::All, "goes with '--trust'"},
        Case{{"--trust", "--status"}, M::Invalid, T::All, "cannot be used together"},
        Case{{"--trust=all"}, M::Invalid, T::All, "takes no value"}));

// noAutoStart stays false unless the flag is given.
TEST(CommandLine, NoAutoStartIsKeptOnlyWhenGiven) {
    EXPECT_TRUE(ParseMonitorCommandLine({"--headless", "--no-autostart"}).noAutoStart);
    EXPECT_FALSE(ParseMonitorCommandLine({"--headless"}).noAutoStart);
}

// IsClient is true for status, the server commands and watch. It is false for running a monitor,
// setting the MySQL password and the window mode.
TEST(CommandLine, ClientModesAreTheOnesThatTalkToARunningMonitor) {
    EXPECT_TRUE(ParseMonitorCommandLine({"--status"}).IsClient());
    EXPECT_TRUE(ParseMonitorCommandLine({"--restart", "all"}).IsClient());
    EXPECT_TRUE(ParseMonitorCommandLine({"--watch"}).IsClient());
    EXPECT_FALSE(ParseMonitorCommandLine({"--headless"}).IsClient());
    EXPECT_FALSE(ParseMonitorCommandLine({"--mysql-password"}).IsClient());
    EXPECT_FALSE(ParseMonitorCommandLine({}).IsClient());
}

// Toolkit arguments are kept in the given order, each value right after its option.
TEST(CommandLine, ToolkitArgumentsKeepTheirOrderAndValues) {
    const auto r = ParseMonitorCommandLine({"-style", "fusion", "-reverse", "-session", "s1"});
    EXPECT_EQ(r.mode, MonitorRunMode::Window);
    EXPECT_EQ(r.toolkitArgs,
              (std::vector<std::string>{"-style", "fusion", "-reverse", "-session", "s1"}));
}

// Every toolkit option the program accepts: one that takes a value keeps it (even one
// that looks like a server name or a display), one that takes none leaves the next
// argument to the program.
TEST(CommandLine, EveryToolkitOptionTakesItsValueOrNone) {
    // The second member says whether the option takes the following argument as its value.
    const std::pair<const char*, bool> options[] = {
        {"-platform", true},        {"-platformpluginpath", true},
        {"-platformtheme", true},   {"-plugin", true},
        {"-qwindowgeometry", true}, {"-qwindowicon", true},
        {"-qwindowtitle", true},    {"-session", true},
        {"-display", true},         {"-geometry", true},
        {"-style", true},           {"-stylesheet", true},
        {"-qmljsdebugger", true},   {"-reverse", false},
        {"-widgetcount", false},    {"-nograb", false},
        {"-dograb", false},         {"-sync", false}};
    for (const auto& [option, takesValue] : options) {
        SCOPED_TRACE(option);
        // ":1" follows each option. One that takes a value swallows it; one that takes none leaves
        // it to the program, which rejects it as an unexpected argument.
        const auto r = ParseMonitorCommandLine({option, ":1", "--headless"});
        if (takesValue) {
            EXPECT_EQ(r.mode, MonitorRunMode::Headless) << r.error;
            EXPECT_EQ(r.toolkitArgs, (std::vector<std::string>{option, ":1"}));
            // A value-taking option with nothing after it makes the line Invalid.
            EXPECT_EQ(ParseMonitorCommandLine({option}).mode, MonitorRunMode::Invalid);
        } else {
            EXPECT_EQ(r.mode, MonitorRunMode::Invalid);
            EXPECT_NE(r.error.find("unexpected argument ':1'"), std::string::npos) << r.error;
            const auto alone = ParseMonitorCommandLine({option, "--headless"});
            EXPECT_EQ(alone.mode, MonitorRunMode::Headless) << alone.error;
            EXPECT_EQ(alone.toolkitArgs, std::vector<std::string>{option});
        }
    }
    // The value of "-display" is a display, never a server or a mode.
    const auto display = ParseMonitorCommandLine({"-display", ":1"});
    // With no mode option, "-display :1" leaves the window mode.
    EXPECT_EQ(display.mode, MonitorRunMode::Window) << display.error;
}

// remove is set only when both flags are given.
TEST(CommandLine, RemoveIsSetOnlyWithTrust) {
    EXPECT_TRUE(ParseMonitorCommandLine({"--trust", "--remove"}).remove);
    EXPECT_FALSE(ParseMonitorCommandLine({"--trust"}).remove);
}

// The usage text must name the program as passed, every option, the server choices of "--start"
// and the exit-status section.
TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
    const std::string help = MonitorUsageText("Halvex5");
    for (const char* word :
         {"Usage: Halvex5", "--headless", "--status", "--watch", "--start apache|mysql|all",
          "--stop", "--restart", "--help", "--version", "--mysql-password", "--sites", "--trust",
          "--trust --remove", "Exit status"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_NE(MonitorVersionText().find("200601230"), std::string::npos);
}

} // namespace
} // namespace hvx

// What the server objects make of a stop program's end (accepted, sent again, refused
// with the reason), which processes they take for their own install's servers, which
// leftovers they end, and how a MySQL client's password is kept off its command line.
#include "ServerFakes.h"

#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/servers/OwnServerProcesses.h"
#include "core/system/SystemHandles.h"
#include "platform/posix/PosixProcesses.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace hvx;
using namespace hvx::test;

namespace {

// The fake processes, plus how the watched stop programs end and what was ended.
class StopProcesses : public FakeProcesses {
public:
    // Each exit is handed out once: taking it erases it, so a second poll for the same pid gets
    // nothing.
    std::optional<ChildExit> TakeChildExit(int pid) override {
        const auto it = exits.find(pid);
        if (it == exits.end())
            return std::nullopt;
        ChildExit exit = it->second;
        exits.erase(it);
        return exit;
    }
    // The process also leaves alive, so later liveness checks see it gone.
    bool EndProcess(int pid, bool force) override {
        ended.push_back({pid, force});
        alive.erase(pid);
        return true;
    }
    // The next stop program launched (the last CreateProcess) ends with this.
    void EndLastLaunch(int code, const std::string& output) {
        // nextPid - 1 is the last pid handed out: after 5000 and 5001 nextPid is 5002, so the exit
        // is stored for 5001. A launch that asked for no ProcessInfo takes no pid, and the exit
        // then lands on an earlier one.
        exits[nextPid - 1] = ChildExit{code, output};
    }

    std::map<int, ChildExit> exits;
    std::vector<std::pair<int, bool>> ended;
};

class RecordingMessages : public MessageSink {
public:
    // Only the text is kept, so tests compare the exact reason shown.
    void ShowMessage(std::string_view, std::string_view text, MessageIcon) override {
        texts.emplace_back(text);
    }
    std::vector<std::string> texts;
};

class StopTest : public ::testing::Test {
protected:
    // Each test's messages go to a fresh recorder.
    void SetUp() override { context.messages = &messages; }

    // A server started and shown Running.
    template <typename Server> void Run(Server& server) {
        // A failing ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_EQ(server.Start(), 0u);
        server.PollStatus();
        ASSERT_EQ(server.GetState(), Running);
    }

    // Ends in a slash: test paths are built by appending "Server/..." to it.
    const std::string dir = "/opt/halvex/";
    StopProcesses processes;
    FakeServiceManager services;
    FakeNetwork network;
    // Members are built in declaration order, so handles, use and context see the fakes declared
    // above them.
    SystemHandles handles{services, processes};
    SystemHandlesUse use{handles};
    RecordingMessages messages;
    ServerContext context{handles, processes, network};
};

TEST_F(StopTest, MySqlStopVerdicts) {
    struct Case {
        const char* name;
        int code;
        std::string output;
        ServerState state;
        std::string reason;
    };
    // Each case: the stop program's exit code and output, the state expected after one poll, and
    // the reason expected (empty when none).
    const Case cases[] = {
        {"accepted", 0, "", Stopping, ""},
        {"wrong password", 1,
         "mariadb-admin: connect to server at '127.0.0.1' failed\nerror: 'Access denied for "
         "user 'root'@'127.0.0.1' (using password: YES)'\n",
         Running,
         "MySQL could not be stopped: access denied for root: the stored password is wrong"},
        {"password missing", 1,
         "error: 'Access denied for user 'root'@'127.0.0.1' (using password: NO)'\n", Running,
         "MySQL could not be stopped: access denied for root: no password is stored, and the "
         "server needs one"},
        {"other error", 1, "mariadb-admin: something odd\nerror: 'Out of memory'\n", Running,
         "MySQL could not be stopped: error: 'Out of memory'"},
        {"silent failure", 127, "", Running,
         "MySQL could not be stopped: mysqladmin ended with code 127"},
        {"not yet listening", 1, "error: 'Can't connect to server on '127.0.0.1' (111)'\n",
         Stopping, ""},
    };
    // The fixture's fakes outlive the cases, so pids keep rising and calls keep growing; each case
    // therefore counts its own launches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.texts.clear();
        // A fresh server each case, so no state or stop count carries over.
        CMySQLServer mysql(context, dir);
        mysql.SetRootPassword("secret");
        Run(mysql);
        ASSERT_EQ(mysql.Stop(), 0u);
        ASSERT_EQ(mysql.GetState(), Stopping);
        // Taken after Stop launched the stop program, so the later check counts only what the poll
        // launched.
        const int launches = static_cast<int>(processes.calls.size());
        // The exit belongs to the stop program Stop just launched.
        processes.EndLastLaunch(c.code, c.output);
        mysql.PollStatus();
        EXPECT_EQ(mysql.GetState(), c.state);
        EXPECT_EQ(mysql.GetStopFailure(), c.reason);
        // No reason means no message; otherwise the reason is shown exactly once.
        if (c.reason.empty())
            EXPECT_TRUE(messages.texts.empty());
        else
            EXPECT_EQ(messages.texts, std::vector<std::string>{c.reason});
        // Only "not yet listening" sends the shutdown again.
        const bool again = std::string(c.name) == "not yet listening";
        EXPECT_EQ(static_cast<int>(processes.calls.size()), launches + (again ? 1 : 0));
    }
}

// The refused output is what the client prints while the server is not yet listening, which the
// previous test shows leads to a resend.
TEST_F(StopTest, MySqlShutdownIsResentUntilHeardAndGivesUpWithinBounds) {
    CMySQLServer mysql(context, dir);
    Run(mysql);
    ASSERT_EQ(mysql.Stop(), 0u);
    const std::string refused = "error: 'Can't connect to server on '127.0.0.1' (111)'\n";
    // Three early attempts, then the server hears it.
    for (int i = 0; i < 3; ++i) {
        // Each refused attempt makes the poll launch another stop program, whose exit the next
        // round sets.
        processes.EndLastLaunch(1, refused);
        mysql.PollStatus();
        ASSERT_EQ(mysql.GetState(), Stopping);
    }
    // An accepted shutdown keeps the state at Stopping until the server process itself is gone.
    processes.EndLastLaunch(0, "");
    mysql.PollStatus();
    EXPECT_EQ(mysql.GetState(), Stopping);
    // The server's end is shown by dropping its pid from alive.
    processes.alive.erase(mysql.GetProcessInfo().processId);
    mysql.PollStatus();
    EXPECT_EQ(mysql.GetState(), Stopped);

    // A server that never listens: the state comes back to Running after a bounded
    // number of attempts, and a new Stop starts counting afresh.
    Run(mysql);
    // Two rounds: a count carried over from the first Stop would give up too soon and break the
    // lower bound in the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        processes.calls.clear();
        ASSERT_EQ(mysql.Stop(), 0u);
        int polls = 0;
        // The cap of 1000 polls keeps the test from looping forever if the server never gives up;
        // the Running check then fails.
        while (mysql.GetState() == Stopping && polls < 1000) {
            processes.EndLastLaunch(1, refused);
            mysql.PollStatus();
            ++polls;
        }
        EXPECT_EQ(mysql.GetState(), Running);
        // Bounds of 10 and 100 launches check that retries are limited without fixing their exact
        // number.
        EXPECT_GE(processes.calls.size(), 10u);
        EXPECT_LE(processes.calls.size(), 100u);
        EXPECT_NE(mysql.GetStopFailure().find("did not take the shutdown command"),
                  std::string::npos);
    }
}

TEST_F(StopTest, MySqlPasswordGoesThroughTheEnvironmentOnly) {
    CMySQLServer mysql(context, dir);
    mysql.SetRootPassword("tamborel");
    Run(mysql);
    processes.calls.clear();
    ASSERT_EQ(mysql.Stop(), 0u);
    ASSERT_EQ(processes.calls.size(), 1u);
    const auto& call = processes.calls[0];
    // The password must not appear anywhere in the command line.
    EXPECT_EQ(call.commandLine.find("tamborel"), std::string::npos);
    // Exactly one environment entry, holding the password.
    EXPECT_EQ(call.options.environment, std::vector<std::string>{"MYSQL_PWD=tamborel"});
    // The stop program's output is kept, which the verdicts above read.
    EXPECT_TRUE(call.options.keepOutput);

    mysql.SetRootPassword("");
    // An empty password gives no environment entry at all.
    EXPECT_TRUE(mysql.StopEnvironment().empty());
}

TEST_F(StopTest, MySqlStopThatCannotLaunchStaysRunningWithTheReason) {
    CMySQLServer mysql(context, dir);
    Run(mysql);
    // Every later launch fails with this code, so the stop program never runs.
    processes.createResult = win::kErrorFileNotFound;
    EXPECT_EQ(mysql.Stop(), win::kErrorFileNotFound);
    EXPECT_EQ(mysql.GetState(), Running);
    EXPECT_NE(mysql.GetStopFailure().find("mysqladmin could not be started"), std::string::npos);
    // The failure is shown once.
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(StopTest, ApacheStopThatFindsNothingReturnsToRunning) {
    CApacheServer apache(context, dir);
    Run(apache);
    ASSERT_EQ(apache.Stop(), 0u);
    // Set after Stop, to check that a failed stop clears the pending restart.
    apache.SetRestartPending(true); // a restart, as the monitor window asks for one
    // Exit code 1 with the stop program's only output line.
    processes.EndLastLaunch(1, "Apache: no running server found (/opt/halvex/logs/httpd.pid)\n");
    apache.PollStatus();
    EXPECT_EQ(apache.GetState(), Running);
    EXPECT_FALSE(apache.IsRestartPending());
    EXPECT_EQ(apache.GetStopFailure(),
              "Apache could not be stopped: Apache: no running server found "
              "(/opt/halvex/logs/httpd.pid)");
    // A stop that works clears the reason.
    ASSERT_EQ(apache.Stop(), 0u);
    // The reason is cleared by Stop itself, before the new stop program ends.
    EXPECT_TRUE(apache.GetStopFailure().empty());
    // A stop program that exits 0 leaves the server Stopping.
    processes.EndLastLaunch(0, "");
    apache.PollStatus();
    EXPECT_EQ(apache.GetState(), Stopping);
}

// Leaves owner and program path at ProcessEntry's defaults; the parent is pid 1 unless given.
ProcessEntry Entry(int pid, std::string exe, std::vector<std::string> args, int parent = 1) {
    ProcessEntry e;
    e.processId = pid;
    e.exeName = std::move(exe);
    e.arguments = std::move(args);
    e.parentId = parent;
    return e;
}

// Each case: a process entry and whether it is this install's Apache starter, Apache worker, or
// MySQL server.
TEST(OwnServerProcesses, RecognisesOnlyThisInstallsServers) {
    const std::string apacheDir = "/opt/halvex/Server/Apache/";
    const std::string myCnf = "/opt/halvex/Server/MySQL/my.cnf";
    const std::string binDir = "/opt/halvex/Server/MySQL/bin/";
    struct Case {
        const char* name;
        ProcessEntry entry;
        bool starter;
        bool apache;
        bool mysql;
    };
    const Case cases[] = {
        {"stand-in", Entry(10, "Apache", {apacheDir + "Apache", "-k", "start"}), true, false,
         false},
        {"stand-in as Apache.exe",
         Entry(10, "Apache.exe", {apacheDir + "Apache.exe", "-k", "start"}), true, false, false},
        {"stand-in stopping", Entry(11, "Apache", {apacheDir + "Apache", "-k", "shutdown"}), false,
         false, false},
        {"apache2 worker",
         Entry(12, "apache2",
               {"apache2", "-d", "/opt/halvex/Server/Apache", "-f",
                "/opt/halvex/Server/Apache/conf/httpd.conf", "-DFOREGROUND"}),
         false, true, false},
        {"apache2 syntax test",
         Entry(13, "apache2", {"apache2", "-d", "/opt/halvex/Server/Apache", "-t"}), false, false,
         false},
        {"other install's stand-in",
         Entry(20, "Apache", {"/opt/other/Server/Apache/Apache", "-k", "start"}), false, false,
         false},
        {"other install's apache2",
         Entry(21, "apache2", {"apache2", "-d", "/opt/halvex2/Server/Apache"}), false, false,
         false},
        {"system apache2", Entry(22, "apache2", {"/usr/sbin/apache2", "-k", "start"}), false, false,
         false},
        {"mariadbd", Entry(30, "mariadbd", {"mariadbd", "--defaults-file=" + myCnf}), false, false,
         true},
        {"mariadbd through a dotted path",
         Entry(31, "mariadbd",
               {"mariadbd", "--defaults-file=/opt/halvex/Server/MySQL/../MySQL/my.cnf"}),
         false, false, true},
        {"mysqld stand-in before it runs mariadbd",
         Entry(32, "mysqld-nt", {binDir + "mysqld-nt", "--standalone"}), false, false, true},
        {"service install",
         Entry(33, "mysqld-max-nt", {binDir + "mysqld-max-nt", "--install", "HVX_MYSQL"}), false,
         false, false},
        {"other install's mariadbd",
         Entry(34, "mariadbd", {"mariadbd", "--defaults-file=/opt/other/Server/MySQL/my.cnf"}),
         false, false, false},
        {"mysqladmin", Entry(35, "mysqladmin", {binDir + "mysqladmin", "-uroot", "shutdown"}),
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every entry goes through all three recognisers.
        EXPECT_EQ(IsApacheStarter(c.entry, apacheDir), c.starter);
        EXPECT_EQ(IsApacheProcess(c.entry, apacheDir), c.apache);
        EXPECT_EQ(IsMysqlServerProcess(c.entry, myCnf, binDir), c.mysql);
    }
}

TEST_F(StopTest, FirstPollTakesOverThisInstallsServersAndStartLaunchesNothing) {
    // Two processes of another install and two of this one; only 800 and 801 may be taken.
    processes.processList = {
        Entry(700, "Apache", {"/opt/other/Server/Apache/Apache", "-k", "start"}),
        Entry(701, "mariadbd", {"mariadbd", "--defaults-file=/opt/other/Server/MySQL/my.cnf"}),
        Entry(800, "Apache", {dir + "Server/Apache/Apache", "-k", "start"}),
        Entry(801, "mariadbd", {"mariadbd", "--defaults-file=" + dir + "Server/MySQL/my.cnf"}),
    };
    processes.alive = {700, 701, 800, 801};
    CApacheServer apache(context, dir);
    CMySQLServer mysql(context, dir);
    // A first poll with no Start takes over running servers.
    apache.PollStatus();
    mysql.PollStatus();
    EXPECT_EQ(apache.GetState(), Running);
    EXPECT_EQ(apache.GetProcessInfo().processId, 800);
    EXPECT_EQ(mysql.GetState(), Running);
    EXPECT_EQ(mysql.GetProcessInfo().processId, 801);

    // A second object for the same install: Start takes over 801 without launching anything.
    CMySQLServer second(context, dir);
    EXPECT_EQ(second.Start(), 0u);
    EXPECT_EQ(second.GetProcessInfo().processId, 801);
    // The streamed calls[0] is only read on failure, when calls is not empty.
    EXPECT_TRUE(processes.calls.empty()) << processes.calls[0].commandLine;

    // Once they end, a later poll does not look again: only Start does.
    processes.alive.clear();
    // The list is emptied too, so nothing remains to take over.
    processes.processList.clear();
    apache.PollStatus();
    EXPECT_EQ(apache.GetState(), Stopped);
    // A new process of this install appears after the server was seen Stopped.
    processes.processList = {Entry(900, "Apache", {dir + "Server/Apache/Apache", "-k", "start"})};
    processes.alive = {900};
    // The poll does not take it over: only Start looks for running servers.
    apache.PollStatus();
    EXPECT_EQ(apache.GetState(), Stopped);
}

TEST_F(StopTest, StartEndsOnlyThisInstallsLeftoversOnItsPort) {
    CApacheServer apache(context, dir);
    const int port = apache.GetPort();
    // The port is reported in use on every probe.
    network.ports[port] = PortStatus::InUse;
    // 500 and its child 501 are this install's apache2; 600 belongs to another install.
    processes.processList = {
        Entry(500, "apache2", {"apache2", "-d", dir + "Server/Apache", "-DFOREGROUND"}),
        Entry(501, "apache2", {"apache2", "-d", dir + "Server/Apache", "-DFOREGROUND"}, 500),
        Entry(600, "apache2", {"apache2", "-d", "/opt/other/Server/Apache", "-DFOREGROUND"}),
    };
    processes.alive = {500, 501, 600};
    // The fake port stays taken: nothing frees it, so the start gives the port error,
    // after ending this install's leftovers and nothing else.
    EXPECT_EQ(apache.Start(), 1u);
    // Collected into a set: the order of ending is not checked, but each must be forced.
    std::set<int> ended;
    for (const auto& [pid, force] : processes.ended) {
        ended.insert(pid);
        EXPECT_TRUE(force);
    }
    EXPECT_EQ(ended, (std::set<int>{500, 501}));
    // With the port still taken, no server is launched.
    EXPECT_TRUE(processes.calls.empty());

    // Held by something else entirely: nothing is ended.
    processes.ended.clear();
    // Only the other install's process is listed; it is still in alive.
    processes.processList = {Entry(600, "apache2", {"apache2", "-d", "/opt/other/Server/Apache"})};
    // A fresh object, so nothing from the first start carries over.
    CApacheServer again(context, dir);
    EXPECT_EQ(again.Start(), 1u);
    EXPECT_TRUE(processes.ended.empty());
}

// Whose processes, running what, may be taken for a server of ours.
TEST(OwnServerProcesses, TrustsOnlyThisUsersRealServerPrograms) {
    const std::string apacheDir = "/opt/halvex/Server/Apache/";
    // An ordinary user 1000 with no service accounts.
    const ProcessTrust user{1000, {}, {"/usr/sbin/apache2", "/usr/sbin/mariadbd"}};
    // Root, with service accounts mysql (105) and www-data (33).
    const ProcessTrust root{
        0, {{"mysql", 105}, {"www-data", 33}}, {"/usr/sbin/apache2", "/usr/sbin/mariadbd"}};
    const std::vector<std::string> own = {apacheDir + "Apache"};
    // Pid 50 with the given owner, program path and parent.
    auto process = [](int owner, std::string exe, int parent = 1) {
        ProcessEntry e;
        e.processId = 50;
        e.ownerId = owner;
        e.exePath = std::move(exe);
        e.parentId = parent;
        return e;
    };
    // Parent lookups go through this list: pid 1 owned by root, pid 7 owned by 105.
    ProcessEntry init;
    init.processId = 1;
    init.ownerId = 0;
    ProcessEntry userShell;
    userShell.processId = 7;
    userShell.ownerId = 105;
    const std::vector<ProcessEntry> list = {init, userShell};
    struct Case {
        const char* name;
        ProcessTrust trust;
        ProcessEntry entry;
        bool trusted;
    };
    const Case cases[] = {
        {"own stand-in", user, process(1000, apacheDir + "Apache"), true},
        {"own apache2", user, process(1000, "/usr/sbin/apache2"), true},
        {"own mariadbd", user, process(1000, "/usr/sbin/mariadbd"), true},
        {"another user's apache2", user, process(65534, "/usr/sbin/apache2"), false},
        {"another user's stand-in", user, process(65534, apacheDir + "Apache"), false},
        {"look-alike program", user, process(1000, "/usr/bin/python3"), false},
        {"unknown owner", user, process(-1, "/usr/sbin/apache2"), false},
        {"unreadable program", user, process(1000, ""), false},
        {"nobody trusted", ProcessTrust{}, process(1000, "/usr/sbin/apache2"), false},
        {"root's own", root, process(0, "/usr/sbin/apache2"), true},
        {"service account under root", root, process(105, "/usr/sbin/mariadbd", 1), true},
        {"service account under itself", root, process(105, "/usr/sbin/mariadbd", 7), false},
        {"service account, parent unknown", root, process(105, "/usr/sbin/mariadbd", 999), false},
        {"service account for an ordinary user",
         ProcessTrust{1000, {{"mysql", 105}}, user.serverPrograms},
         process(105, "/usr/sbin/mariadbd", 1), false},
        {"another account under root", root, process(65534, "/usr/sbin/mariadbd", 1), false},
        {"another server's account under root", root, process(33, "/usr/sbin/mariadbd", 1), false},
    };
    // The MariaDB server's account is "mysql".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument names the accounts whose processes may be taken.
        EXPECT_EQ(IsTrustedServerProcess(c.entry, list, c.trust, own, {"mysql"}), c.trusted);
    }
}

// Another user's processes with this install's command lines, on its ports: never shown
// Running, never stopped or ended; the start reports the port as taken.
TEST_F(StopTest, AnotherUsersLookAlikesAreNeitherTakenOverNorEnded) {
    // Owned by another user, 65534.
    auto foreign = [](ProcessEntry e) {
        e.ownerId = 65534;
        return e;
    };
    // Owned by this user but running python3 while its command line looks like a server's.
    auto dressedUp = [](ProcessEntry e) {
        e.exePath = "/usr/bin/python3";
        return e;
    };
    processes.processList = {
        foreign(Entry(800, "Apache", {dir + "Server/Apache/Apache", "-k", "start"})),
        foreign(
            Entry(801, "mariadbd", {"mariadbd", "--defaults-file=" + dir + "Server/MySQL/my.cnf"})),
        dressedUp(Entry(802, "python3", {dir + "Server/Apache/Apache", "-k", "start"})),
        dressedUp(
            Entry(803, "python3", {"mariadbd", "--defaults-file=" + dir + "Server/MySQL/my.cnf"})),
        foreign(Entry(804, "apache2", {"apache2", "-d", dir + "Server/Apache", "-DFOREGROUND"})),
    };
    processes.alive = {800, 801, 802, 803, 804};
    CApacheServer apache(context, dir);
    CMySQLServer mysql(context, dir);
    mysql.SetRootPassword("secret");
    // Both ports taken, as the look-alikes would hold them.
    network.ports[apache.GetPort()] = PortStatus::InUse;
    network.ports[3306] = PortStatus::InUse;
    apache.PollStatus();
    mysql.PollStatus();
    // Neither server takes over any look-alike.
    EXPECT_EQ(apache.GetState(), Stopped);
    EXPECT_EQ(mysql.GetState(), Stopped);
    // Stop returns 0 while launching nothing, as nothing was taken over.
    EXPECT_EQ(apache.Stop(), 0u);
    EXPECT_EQ(mysql.Stop(), 0u);
    EXPECT_TRUE(processes.calls.empty()) << processes.calls[0].commandLine;
    // Start gives the port error and ends none of them.
    EXPECT_EQ(apache.Start(), 1u);
    EXPECT_TRUE(processes.ended.empty());
    EXPECT_TRUE(processes.calls.empty()) << processes.calls[0].commandLine;
}

// Started by root in an install directory of a user, both servers run as that user: a root
// monitor takes them over (under a root parent), and no other user's.
TEST_F(StopTest, RootTakesOverServersRunningAsTheInstallDirectorysOwner) {
    // Root trust, as in TrustsOnlyThisUsersRealServerPrograms.
    processes.trust = ProcessTrust{
        0, {{"mysql", 105}, {"www-data", 33}}, {"/usr/sbin/apache2", "/usr/sbin/mariadbd"}};
    // The install directory is owned by user 1000.
    processes.pathOwners[dir] = 1000;
    auto as = [](int owner, ProcessEntry e) {
        e.ownerId = owner;
        return e;
    };
    // Root's init, so pid 1 is found as a root parent of the server.
    ProcessEntry init;
    init.processId = 1;
    init.ownerId = 0;
    const ProcessEntry mariadb =
        Entry(801, "mariadbd", {"mariadbd", "--defaults-file=" + dir + "Server/MySQL/my.cnf"});
    // The server runs as the directory's owner under pid 1.
    processes.processList = {init, as(1000, mariadb)};
    processes.alive = {801};
    CMySQLServer mysql(context, dir);
    mysql.PollStatus();
    EXPECT_EQ(mysql.GetState(), Running) << "the owner's server is ours";

    // The same process owned by 1001, not the directory's owner.
    processes.processList = {init, as(1001, mariadb)};
    CMySQLServer other(context, dir);
    other.PollStatus();
    EXPECT_EQ(other.GetState(), Stopped) << "another user's is not";
}

TEST(MovePasswordToEnvironment, KeepsPasswordsOffMySqlClientCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::vector<std::string> expectedArgv;
        std::vector<std::string> expectedEnv;
    };
    // Client programs (mysqladmin, mysql.exe, or mysql after "xterm -e") lose "-p<password>" or
    // "--password=<password>" and get MYSQL_PWD; a bare -p is left to prompt; grep and the
    // mariadbd server are left untouched.
    const Case cases[] = {
        {"mysqladmin -p",
         {"/i/bin/mysqladmin", "-uroot", "-psecret", "shutdown"},
         {"/i/bin/mysqladmin", "-uroot", "shutdown"},
         {"MYSQL_PWD=secret"}},
        {"mysql.exe --password=",
         {"/i/bin/mysql.exe", "-uroot", "--password=a b"},
         {"/i/bin/mysql.exe", "-uroot"},
         {"MYSQL_PWD=a b"}},
        {"in a terminal",
         {"xterm", "-e", "/i/bin/mysql", "-uroot", "-ptamborel"},
         {"xterm", "-e", "/i/bin/mysql", "-uroot"},
         {"MYSQL_PWD=tamborel"}},
        {"bare -p asks", {"mariadb", "-uroot", "-p"}, {"mariadb", "-uroot", "-p"}, {}},
        {"not a client", {"/usr/bin/grep", "-psecret"}, {"/usr/bin/grep", "-psecret"}, {}},
        {"server", {"mariadbd", "-psecret"}, {"mariadbd", "-psecret"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = c.argv;
        // Starts with an old MYSQL_PWD: a moved password replaces it, and it stays when nothing
        // moves.
        std::vector<std::string> env{"MYSQL_PWD=old"};
        const bool moved = PosixProcesses::MovePasswordToEnvironment(argv, env);
        EXPECT_EQ(argv, c.expectedArgv);
        // The result says whether a password was moved.
        EXPECT_EQ(moved, !c.expectedEnv.empty());
        EXPECT_EQ(env, c.expectedEnv.empty() ? std::vector<std::string>{"MYSQL_PWD=old"}
                                             : c.expectedEnv);
    }
}

} // namespace

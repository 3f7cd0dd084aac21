// The state machine, the server table and the poller of CServerControl, with a fake
// service manager and recorded process calls.
#include "ServerFakes.h"

#include "core/common/ManualTimerHost.h"
#include "core/servers/CServerControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace hvx;
using namespace hvx::test;

namespace {

// A server whose console start and stop are recorded and can be made to fail.
class TestServer : public CServerControl {
public:
    // TestServer registers in the same static server table as any real server through the
    // CServerControl constructor.
    TestServer(ServerContext& context, const char* name) : CServerControl(context, name) {}
    unsigned InstallService() override { return 0; }
    unsigned RemoveService() override { return 0; }
    // On failure it returns startResult without setting a process id, so a later poll finds no
    // process and settles the server as Stopped.
    unsigned StartConsole() override {
        ++consoleStarts;
        if (startResult != 0)
            return startResult;
        // Storing the pid is what lets PollStatus find the process among processes.alive and move
        // the server to Running.
        m_procInfo.processId = pid;
        return 0;
    }
    unsigned StopConsole() override {
        ++consoleStops;
        return stopResult;
    }
    // Lets a test give the server a port to probe without any config file; the constructor leaves
    // it at 0.
    void SetPort(int port) { m_nPort = port; }

    int consoleStarts = 0;
    int consoleStops = 0;
    unsigned startResult = 0;
    unsigned stopResult = 0;
    int pid = 4242;
};

class ServerControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Servers put themselves into the static table on construction and leave it on
        // destruction. A leftover entry would mean a server outlived its test and would fill a
        // slot for later tests.
        for (int i = 0; i < CServerControl::kTableSlots; ++i)
            ASSERT_EQ(CServerControl::TableSlot(i), nullptr) << "a server leaked from a test";
    }

    // Brings a console server to Running: start, then a poll that sees it alive.
    void MakeRunning(TestServer& s) {
        // Start alone only reaches Starting. The pid must be marked alive before the poll, or the
        // poll would treat the launch as failed.
        ASSERT_EQ(s.Start(), 0u);
        processes.alive.insert(s.pid);
        s.PollStatus();
        ASSERT_EQ(s.GetState(), Running);
    }

    FakeProcesses processes;
    FakeServiceManager services;
    FakeNetwork network;
    SystemHandles handles{services, processes};
    SystemHandlesUse programUse{handles};
    ServerContext context{handles, processes, network};
};

TEST_F(ServerControlTest, ConstructionSetsTheInitialFields) {
    // Construction opens the service if the service manager knows the name. That is why HasService
    // is true here and false for HVX_MYSQL, which the fake does not know.
    services.states["HVX_APACHE"] = win::kServiceStopped;
    TestServer s(context, "HVX_APACHE");
    EXPECT_EQ(s.GetState(), Stopped);
    EXPECT_EQ(s.GetPort(), 0);
    EXPECT_EQ(s.GetProcessInfo(), ProcessInfo{});
    EXPECT_FALSE(s.IsServiceMode());
    EXPECT_FALSE(s.IsRestartPending());
    EXPECT_TRUE(s.GetConfigFile().empty());
    EXPECT_TRUE(s.HasService());
    TestServer other(context, "HVX_MYSQL");
    EXPECT_FALSE(other.HasService());
}

TEST_F(ServerControlTest, LongNamesAndConfigPathsAreCut) {
    // The 40-character name is kept as 31 characters, and a 400-character config path as 259.
    TestServer s(context, "0123456789012345678901234567890123456789");
    EXPECT_EQ(s.GetName().size(), 31u);
    s.SetConfigFile(std::string(400, 'c'));
    EXPECT_EQ(s.GetConfigFile().size(), 259u);
}

// A server's status note comes from another process: what is shown of it is one line of
// printable text, bounded, and never a UTF-8 character cut in two.
TEST(CleanStatusNote, OneBoundedLineWithoutControlCharacters) {
    struct Case {
        std::string note;
        std::size_t limit;
        std::string shown;
    };
    const std::string e = "\xc3\xa9"; // é, two bytes
    // Control characters become blanks: tab, CR, LF, NUL and ESC. The text is trimmed, and DEL
    // does not appear in the result. A note over the limit keeps the first limit bytes, drops
    // trailing blanks, then adds "..."; "0123 56789" at limit 5 keeps "0123 " and becomes
    // "0123...". A UTF-8 character crossing the limit is dropped whole. For "abcd"+é the two bytes
    // of é would take bytes 5 and 6, so only "abcd" is kept.
    const Case cases[] = {
        {"Shutdown in progress", 100, "Shutdown in progress"},
        {"", 100, ""},
        {"  \t\r\n ", 100, ""},
        {"  padded  ", 100, "padded"},
        {"a\tb\nc\rd", 100, "a b c d"},
        {"\x1b[31mred\x1b[0m\x07", 100, "[31mred [0m"},
        {std::string("nul\0inside", 10), 100, "nul inside"},
        {"del\x7f", 100, "del"},
        {"0123456789", 10, "0123456789"},
        {"01234567890", 10, "0123456789..."},
        {"0123 56789", 5, "0123..."},             // no blank before the dots
        {"abcd" + e + "fg", 5, "abcd..."},        // é would be cut: it goes whole
        {"abc" + e + "fg", 5, "abc" + e + "..."}, // it fits
        {e + e + e, 4, e + e + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanStatusNote(c.note, c.limit), c.shown) << "[" << c.note << "]";
    // Whatever the input, the result is at most the limit plus the three dots.
    EXPECT_LE(CleanStatusNote(std::string(5000, 'x'), CServerControl::kStatusDetailMaxBytes).size(),
              CServerControl::kStatusDetailMaxBytes + 3);
}

TEST_F(ServerControlTest, StartAndStopActOnlyFromTheirOwnStates) {
    struct Case {
        const char* name;
        ServerState state;
        bool startLaunches;
        bool stopStops;
    };
    // Stop acts only from Running and Start only from Stopped; from any other state both return 0
    // and change nothing. Each state is reached through real calls: Start gives Starting, a poll
    // with the pid alive gives Running, and Stop gives Stopping.
    const Case cases[] = {
        {"Stopped", Stopped, true, false},
        {"Starting", Starting, false, false},
        {"Running", Running, false, true},
        {"Stopping", Stopping, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer s(context, "HVX_GUARD");
        if (c.state != Stopped) {
            ASSERT_EQ(s.Start(), 0u);
        }
        if (c.state == Running || c.state == Stopping) {
            processes.alive.insert(s.pid);
            s.PollStatus();
        }
        if (c.state == Stopping) {
            ASSERT_EQ(s.Stop(), 0u);
        }
        ASSERT_EQ(s.GetState(), c.state);
        const int startsBefore = s.consoleStarts;
        const int stopsBefore = s.consoleStops;

        // The restart flag is set in every state to show that Stop clears it even when it does
        // nothing else.
        s.SetRestartPending(true);
        EXPECT_EQ(s.Stop(), 0u);
        EXPECT_FALSE(s.IsRestartPending()) << "Stop always clears a pending restart";
        EXPECT_EQ(s.consoleStops - stopsBefore, c.stopStops ? 1 : 0);
        EXPECT_EQ(s.GetState(), c.stopStops ? Stopping : c.state);

        const ServerState beforeStart = s.GetState();
        EXPECT_EQ(s.Start(), 0u);
        EXPECT_EQ(s.consoleStarts - startsBefore, c.startLaunches ? 1 : 0);
        EXPECT_EQ(s.GetState(), c.startLaunches ? Starting : beforeStart);
        // Every case's server uses the same pid, so it must not look alive at the start of the
        // next case.
        processes.alive.clear();
    }
}

TEST_F(ServerControlTest, AFailedConsoleStopKeepsRunningAndReturnsTheError) {
    TestServer s(context, "HVX_X");
    MakeRunning(s);
    // A failed console stop returns its error and leaves the state at Running instead of moving to
    // Stopping.
    s.stopResult = 5;
    EXPECT_EQ(s.Stop(), 5u);
    EXPECT_EQ(s.GetState(), Running);
}

TEST_F(ServerControlTest, ConsoleStartResults) {
    struct Case {
        const char* name;
        PortStatus port;
        unsigned launch;
        unsigned expected;
        int launches;
    };
    // Start probes the port before launching. InUse returns 1 and Denied returns
    // kErrorAccessDenied, both without calling StartConsole. With a free port, a failed launch
    // returns the launch's own error.
    const Case cases[] = {
        {"started", PortStatus::Free, 0, 0, 1},
        {"port taken: nothing launched", PortStatus::InUse, 0, 1, 0},
        {"privileged port: access denied", PortStatus::Denied, 0, win::kErrorAccessDenied, 0},
        {"launch failed, port free: its error", PortStatus::Free, win::kErrorFileNotFound,
         win::kErrorFileNotFound, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer s(context, "HVX_APACHE");
        s.SetPort(8080);
        network.ports[8080] = c.port;
        s.startResult = c.launch;
        processes.alive = {s.pid};
        EXPECT_EQ(s.Start(), c.expected);
        EXPECT_EQ(s.consoleStarts, c.launches);
        // Start leaves the state at Starting even when it failed; the next poll decides. Only a
        // successful StartConsole stored the pid, so only then does the poll see the alive
        // process.
        EXPECT_EQ(s.GetState(), Starting);
        s.PollStatus();
        EXPECT_EQ(s.GetState(), c.expected == 0 ? Running : Stopped)
            << "nothing launched: the poll settles a failed start as Stopped";
        // The fixture's programUse holds the one remaining use; Start takes its own and gives it
        // back before returning.
        EXPECT_EQ(handles.UseCount(), 1) << "the start gives back its use of the handles";
    }
}

TEST_F(ServerControlTest, ConsoleStartWithoutAPortNeverProbes) {
    TestServer s(context, "HVX_MYSQL");
    // The server's port stays 0 from construction, and a zero port is never probed.
    EXPECT_EQ(s.Start(), 0u);
    EXPECT_EQ(s.consoleStarts, 1);
    EXPECT_TRUE(network.probed.empty()) << network.probed.size() << " probes, first "
                                        << (network.probed.empty() ? 0 : network.probed[0]);
}

TEST_F(ServerControlTest, ConsoleStartAdoptsAProcessNamedLikeTheServer) {
    // A server program of the system's, run by this user.
    processes.trust.serverPrograms.push_back("/usr/sbin/my-hvx_apache-helper");
    // Only 321's name contains the server name. It also matches regardless of case, runs a program
    // listed in trust.serverPrograms, and by default belongs to this user. So Start adopts it
    // instead of calling StartConsole.
    processes.processList = {{100, "bash"}, {321, "my-hvx_apache-helper"}, {400, "apache2"}};
    TestServer s(context, "HVX_APACHE");
    EXPECT_EQ(s.Start(), 0u);
    EXPECT_EQ(s.consoleStarts, 0);
    EXPECT_EQ(s.GetProcessInfo().processId, 321);
    processes.alive.insert(321);
    s.PollStatus();
    EXPECT_EQ(s.GetState(), Running);
}

// The same name is not enough: another user's process, or one running some other program
// under that name, is started beside, never adopted.
TEST_F(ServerControlTest, ConsoleStartNeverAdoptsAnotherUsersOrAnotherProgramsProcess) {
    processes.trust.serverPrograms.push_back("/usr/sbin/my-hvx_apache-helper");
    struct Case {
        const char* name;
        ProcessEntry entry;
    };
    // Each entry differs from the adoptable one in one respect only: a different owner id, or an
    // exe path not on the trusted list.
    ProcessEntry otherUser{321, "my-hvx_apache-helper"};
    otherUser.ownerId = 65534;
    ProcessEntry otherProgram{321, "my-hvx_apache-helper"};
    otherProgram.exePath = "/tmp/my-hvx_apache-helper";
    for (const Case& c :
         {Case{"another user's", otherUser}, Case{"another program", otherProgram}}) {
        SCOPED_TRACE(c.name);
        processes.processList = {c.entry};
        TestServer s(context, "HVX_APACHE");
        EXPECT_EQ(s.Start(), 0u);
        EXPECT_EQ(s.consoleStarts, 1);
        // Either way StartConsole runs once and the server's process is its own, not 321.
        EXPECT_NE(s.GetProcessInfo().processId, 321);
    }
}

TEST_F(ServerControlTest, ServiceStatesMapToServerStates) {
    struct Case {
        unsigned service;
        bool queryFails;
        ServerState expected;
    };
    // Stopped maps to Stopped, running to Running, and stop pending to Stopping. Start pending,
    // continue pending, pause pending and paused all map to Starting. Unknown values and failed
    // queries leave the state as it was. Every case first polls a running service so that the
    // prior state is Running, which makes "unchanged" visible.
    const Case cases[] = {
        {win::kServiceStopped, false, Stopped},
        {win::kServiceStartPending, false, Starting},
        {win::kServiceStopPending, false, Stopping},
        {win::kServiceRunning, false, Running},
        {win::kServiceContinuePending, false, Starting},
        {win::kServicePausePending, false, Starting},
        {win::kServicePaused, false, Starting},
        {0, false, Running},                   // unknown value: unchanged
        {99, false, Running},                  // unknown value: unchanged
        {win::kServiceStopped, true, Running}, // failed query: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        services.states["HVX_SVC"] = win::kServiceRunning;
        TestServer s(context, "HVX_SVC");
        s.SetServiceMode(true);
        s.PollStatus();
        ASSERT_EQ(s.GetState(), Running);
        services.states["HVX_SVC"] = c.service;
        services.failQuery = c.queryFails;
        s.PollStatus();
        EXPECT_EQ(s.GetState(), c.expected);
        // Reset so that the next case's first poll, which must see Running, is not a failed query.
        services.failQuery = false;
    }
}

TEST_F(ServerControlTest, ServiceModeStartAndStop) {
    services.states["HVX_SVC"] = win::kServiceStopped;
    TestServer s(context, "HVX_SVC");
    s.SetServiceMode(true);
    // In service mode Start asks the service manager to start the service and never calls
    // StartConsole.
    EXPECT_EQ(s.Start(), 0u);
    EXPECT_EQ(s.GetState(), Starting);
    EXPECT_EQ(services.started, std::vector<std::string>{"HVX_SVC"});
    EXPECT_EQ(s.consoleStarts, 0);
    services.states["HVX_SVC"] = win::kServiceRunning;
    s.PollStatus();
    EXPECT_EQ(s.GetState(), Running);
    s.SetRestartPending(true);
    EXPECT_EQ(s.Stop(), 0u);
    EXPECT_EQ(s.GetState(), Stopping);
    EXPECT_FALSE(s.IsRestartPending());
    EXPECT_EQ(services.stopped, std::vector<std::string>{"HVX_SVC"});
    // The service still reports running after the stop request, yet the state stays Stopping
    // instead of going back to Running.
    s.PollStatus();
    EXPECT_EQ(s.GetState(), Stopping);
    services.states["HVX_SVC"] = win::kServiceStopped;
    s.PollStatus();
    EXPECT_EQ(s.GetState(), Stopped);
}

TEST_F(ServerControlTest, ServiceModeOpensAServiceInstalledAfterConstruction) {
    TestServer s(context, "HVX_LATE");
    EXPECT_FALSE(s.HasService());
    services.states["HVX_LATE"] = win::kServiceStopped;
    s.SetServiceMode(true);
    // Start in service mode opens a service that was installed after construction, so the start
    // reaches the service manager.
    EXPECT_EQ(s.Start(), 0u);
    EXPECT_TRUE(s.HasService());
    EXPECT_EQ(services.started, std::vector<std::string>{"HVX_LATE"});
}

TEST_F(ServerControlTest, WithoutAServiceManagerServiceModeDoesNothingVisible) {
    services.available = false;
    services.states["HVX_SVC"] = win::kServiceRunning;
    SystemHandles noScm(services, processes);
    SystemHandlesUse use(noScm);
    ServerContext ctx{noScm, processes, network};
    TestServer s(ctx, "HVX_SVC");
    EXPECT_FALSE(s.HasService());
    s.SetServiceMode(true);
    // Without a service manager, service mode starts nothing and still returns 0. Polling then
    // follows the console rule: with no process, the server is Stopped.
    EXPECT_EQ(s.Start(), 0u);
    EXPECT_TRUE(services.started.empty());
    EXPECT_EQ(s.consoleStarts, 0);
    s.PollStatus(); // console rule: no process
    EXPECT_EQ(s.GetState(), Stopped);
}

TEST_F(ServerControlTest, AServerEndingUnaskedIsReportedOnceToItsOwner) {
    struct Case {
        const char* name;
        bool restartPending;
        bool hasOwner;
        std::size_t messages;
    };
    const Case cases[] = {
        {"reported", false, true, 1},
        {"restart pending: silent", true, true, 0},
        {"no owner: silent", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner owner;
        TestServer s(context, "HVX_END");
        if (c.hasOwner)
            owner.Listen(s);
        MakeRunning(s);
        s.SetRestartPending(c.restartPending);
        processes.alive.erase(s.pid);
        // Two polls after the process ends still give one report; an unasked end is reported only
        // once. The stored process info is reset to empty as well.
        s.PollStatus();
        s.PollStatus();
        EXPECT_EQ(s.GetState(), Stopped);
        EXPECT_EQ(s.GetProcessInfo(), ProcessInfo{});
        EXPECT_EQ(owner.ends, c.messages);
    }
}

// A server that ends on its own within its first polls after the launch did not start:
// the owner hears of it even when it never got to Running, and the object says so until the
// next start. Later ends, asked-for stops and pending restarts are no failed start.
TEST_F(ServerControlTest, AServerEndingRightAfterItsLaunchDidNotStart) {
    struct Case {
        const char* name;
        // The process is gone on the poll after pollsAlive polls. Any count below kStartWatchPolls
        // counts as a failed start, kStartWatchPolls does not, and the owner hears of the end
        // either way.
        int pollsAlive; // polls that see the process before it is gone
        bool stopAsked;
        bool restartPending;
        bool failedStart;
        std::size_t messages;
    } cases[] = {
        {"gone before the first poll", 0, false, false, true, 1},
        {"gone after a few seconds", 5, false, false, true, 1},
        {"gone on the last watched poll", CServerControl::kStartWatchPolls - 1, false, false, true,
         1},
        {"gone once it had been up long enough", CServerControl::kStartWatchPolls, false, false,
         false, 1},
        {"restart pending", 3, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner owner;
        TestServer s(context, "HVX_QUICK");
        owner.Listen(s);
        ASSERT_EQ(s.Start(), 0u);
        processes.alive.insert(s.pid);
        for (int i = 0; i < c.pollsAlive; ++i)
            s.PollStatus();
        // The restart flag is set before the poll that sees the process gone, so that poll treats
        // the end as expected.
        s.SetRestartPending(c.restartPending);
        processes.alive.erase(s.pid);
        s.PollStatus();
        s.PollStatus();
        EXPECT_EQ(s.GetState(), Stopped);
        EXPECT_EQ(s.EndedRightAfterStart(), c.failedStart);
        EXPECT_EQ(owner.ends, c.messages);
        s.SetRestartPending(false);
        if (c.failedStart) {
            ASSERT_EQ(s.Start(), 0u);
            EXPECT_FALSE(s.EndedRightAfterStart()) << "cleared by the next start";
        }
    }
    // An asked-for stop right after the start is no failed start.
    RecordingOwner owner;
    TestServer s(context, "HVX_QUICKSTOP");
    owner.Listen(s);
    MakeRunning(s);
    // The stop comes right after the start, inside the watch window, yet an asked-for stop is no
    // failed start.
    ASSERT_EQ(s.Stop(), 0u);
    processes.alive.erase(s.pid);
    s.PollStatus();
    EXPECT_EQ(s.GetState(), Stopped);
    EXPECT_FALSE(s.EndedRightAfterStart());
    EXPECT_EQ(owner.ends, 0u);
}

TEST_F(ServerControlTest, AStoppingServerStaysStoppingWhileItsProcessLives) {
    RecordingOwner owner;
    TestServer s(context, "HVX_STOP");
    owner.Listen(s);
    MakeRunning(s);
    EXPECT_EQ(s.Stop(), 0u);
    // While the process lives, each poll keeps Stopping instead of reporting Running.
    for (int i = 0; i < 3; ++i) {
        s.PollStatus();
        EXPECT_EQ(s.GetState(), Stopping);
    }
    processes.alive.clear();
    s.PollStatus();
    EXPECT_EQ(s.GetState(), Stopped);
    EXPECT_EQ(owner.ends, 0u) << "an asked-for stop is no surprise";
}

TEST_F(ServerControlTest, ThePollerRunsEvery700MsOverTheTableAndNeverPollsAnEleventhServer) {
    ManualTimerHost timers;
    // The poll timer is driven by hand: Advance moves time, and the poll runs only once 700 has
    // passed in total.
    CServerControl::StartStatusTimer(timers);
    EXPECT_EQ(timers.IntervalOf(CServerControl::kStatusTimerId), 700u);

    std::vector<std::unique_ptr<TestServer>> servers;
    for (int i = 0; i < 11; ++i) {
        servers.push_back(std::make_unique<TestServer>(context, "HVX_T"));
        // Each server gets its own pid, so each poll sees only its own process alive.
        servers.back()->pid = 6000 + i;
        processes.alive.insert(6000 + i);
        ASSERT_EQ(servers.back()->Start(), 0u);
    }
    // Servers take table slots in construction order, so the first ten fill slots 0 to 9.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CServerControl::TableSlot(i), servers[static_cast<std::size_t>(i)].get());

    timers.Advance(699);
    EXPECT_EQ(servers[0]->GetState(), Starting);
    timers.Advance(1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(servers[static_cast<std::size_t>(i)]->GetState(), Running) << i;
    // The eleventh server has no slot, so the timed poll never reaches it, and it stays in
    // Starting.
    EXPECT_EQ(servers[10]->GetState(), Starting) << "the eleventh server is never polled";

    // A destroyed server frees its slot; the next one constructed takes it.
    servers[3].reset();
    EXPECT_EQ(CServerControl::TableSlot(3), nullptr);
    // The poller skips the null slot left by the destroyed server.
    timers.Advance(700); // polling around the hole is fine
    TestServer late(context, "HVX_LATE");
    // A newly constructed server takes the freed slot 3. Leaving scope destroys all servers, which
    // empties the table again for the next test's SetUp check.
    EXPECT_EQ(CServerControl::TableSlot(3), &late);
}

TEST_F(ServerControlTest, SystemHandlesAreCountedAndOpenOnlyWhileHeld) {
    SystemHandles h(services, processes);
    processes.processList = {{7, "Apache.exe"}};
    int pid = 0;
    // Before the first Acquire nothing is open, so lookups and service opens fail.
    EXPECT_FALSE(h.FindProcessByName("apache", &pid, nullptr)) << "not acquired yet";
    EXPECT_FALSE(h.ScmOpenService("HVX_APACHE"));
    services.states["HVX_APACHE"] = win::kServiceStopped;
    h.Acquire();
    h.Acquire();
    EXPECT_EQ(h.UseCount(), 2);
    EXPECT_TRUE(h.HasServiceManager());
    // Captured after both Acquire calls: the count shows that the later Release calls open no new
    // connection.
    const int connects = services.connects;
    h.Release();
    // The connection stays open until the use count drops to zero.
    EXPECT_TRUE(h.HasServiceManager());
    EXPECT_TRUE(h.ScmOpenService("HVX_APACHE"));
    std::string exe;
    // The name is matched as a substring regardless of case, so "pache" finds Apache.exe. An empty
    // name matches nothing.
    EXPECT_TRUE(h.FindProcessByName("pache", &pid, &exe));
    EXPECT_EQ(pid, 7);
    EXPECT_EQ(exe, "Apache.exe");
    EXPECT_FALSE(h.FindProcessByName("", &pid, nullptr));
    h.Release();
    EXPECT_FALSE(h.HasServiceManager());
    EXPECT_EQ(services.connects, connects);
    EXPECT_GE(services.disconnects, 1);
    // A Release at a count of zero leaves the count at zero instead of going negative.
    h.Release(); // one too many: harmless
    EXPECT_EQ(h.UseCount(), 0);
}

TEST_F(ServerControlTest, ServiceHelpersRefuseNullHandlesAndAcceptTheNoOpCases) {
    EXPECT_FALSE(handles.ScmStartService(ServiceHandle{}));
    EXPECT_FALSE(handles.ScmStopService(ServiceHandle{}));
    services.states["S"] = win::kServiceRunning;
    const ServiceHandle h = handles.ScmOpenService("S");
    // ScmStartService returns true for a service already running, and ScmStopService returns true
    // for one already stopped. A service that no longer exists makes the start fail.
    EXPECT_TRUE(handles.ScmStartService(h)) << "already running counts as started";
    services.states["S"] = win::kServiceStopped;
    EXPECT_TRUE(handles.ScmStopService(h)) << "not active counts as stopped";
    services.states.erase("S");
    EXPECT_FALSE(handles.ScmStartService(h));
}

TEST_F(ServerControlTest, StartTypesReadAsTheServiceKeysStartValue) {
    services.startTypes = {{"HVX_APACHE", win::kStartAutomatic}, {"HVX_MYSQL", win::kStartManual}};
    TestServer apache(context, "HVX_APACHE");
    TestServer mysql(context, "HVX_MYSQL");
    TestServer none(context, "HVX_NONE");
    // ReadStartType returns the Start value the fake holds for the service: 2 for automatic and 3
    // for manual here. It returns 1 when the service has none.
    EXPECT_EQ(apache.ReadStartType(), 2u);
    EXPECT_EQ(mysql.ReadStartType(), 3u);
    EXPECT_EQ(none.ReadStartType(), 1u);
    // Only the Start value under SYSTEM\CurrentControlSet\Services\<name> is served, with key and
    // value names matched regardless of case. Any other value or key yields 1.
    EXPECT_EQ(handles.ReadRegistryDword("SYSTEM\\CurrentControlSet\\Services\\HVX_APACHE", "Type"),
              1u);
    EXPECT_EQ(handles.ReadRegistryDword("SOFTWARE\\Other\\HVX_APACHE", "Start"), 1u);
    EXPECT_EQ(handles.ReadRegistryDword("system\\currentcontrolset\\services\\HVX_APACHE", "start"),
              2u);
}

TEST_F(ServerControlTest, ReopenServiceWaitsAndOpensAgain) {
    TestServer s(context, "HVX_RE");
    EXPECT_FALSE(s.HasService());
    services.states["HVX_RE"] = win::kServiceStopped;
    // ReopenService records a wait of 200 before opening the service again, then succeeds once the
    // service exists.
    EXPECT_TRUE(s.ReopenService());
    EXPECT_EQ(processes.slept, 200u);
    EXPECT_TRUE(s.HasService());
    EXPECT_TRUE(s.CloseService());
    EXPECT_FALSE(s.HasService());
    // Closing with no service open still returns true.
    EXPECT_TRUE(s.CloseService()) << "nothing to close is fine";
}

} // namespace

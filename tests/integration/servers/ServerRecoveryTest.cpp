// Servers that outlive what should have ended them, and stops that fail: kills of
// Apache's processes and of the program that owns the server objects, MariaDB stops
// sent too early or refused, and the root password kept off every command line. Real
// Apache and MariaDB in fresh install directories on free ports.
#include "ChildProcess.h"
#include "FakeMysqlServer.h"
#include "PortAccepts.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include "core/common/ManualTimerHost.h"
#include "core/common/MessageSink.h"
#include "core/common/ShellQuote.h"
#include "core/config/InstallLayout.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/servers/MysqlRootPassword.h"
#include "core/servers/OwnServerProcesses.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PosixServiceManager.h"
#include "platform/posix/PosixShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace hvx;
using hvx::test::HttpGet;
using hvx::test::TempDir;
using hvx::test::TempInstallDir;

namespace {

class RecordingMessages : public MessageSink {
public:
    void ShowMessage(std::string_view, std::string_view text, MessageIcon) override {
        texts.emplace_back(text);
    }
    std::vector<std::string> texts;
};

// The processes running from an install directory, by program name (apache2, mariadbd,
// Apache...), for the figures and the checks.
std::string Census(const std::string& dir) {
    std::map<std::string, int> count;
    for (pid_t pid : TempInstallDir::ProcessesUsing(dir)) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        ++count[name];
    }
    std::string out;
    for (const auto& [name, n] : count)
        out += name + " x" + std::to_string(n) + " ";
    return out.empty() ? "none" : out;
}

// Who listens on a port: pid, name, state and command line, for a failure message.
std::string Holder(PosixHostNetwork& network, int port) {
    const PortOwner owner = network.FindPortOwner(port);
    if (owner.processId == 0)
        return "nobody found";
    const std::string base = "/proc/" + std::to_string(owner.processId);
    std::ifstream stat(base + "/stat");
    std::string state;
    std::getline(stat, state);
    std::ifstream cmd(base + "/cmdline", std::ios::binary);
    std::string args;
    std::getline(cmd, args, '\n');
    std::replace(args.begin(), args.end(), '\0', ' ');
    return std::to_string(owner.processId) + " " + owner.name + " [" + state + "] " + args;
}

int CountMariadbd(const std::string& dir) {
    int n = 0;
    for (pid_t pid : TempInstallDir::ProcessesUsing(dir)) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        n += name == "mariadbd" ? 1 : 0;
    }
    return n;
}

pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    char state = 0;
    int parent = 0;
    fields >> state >> parent;
    return parent;
}

// Apache's main process: the child of the stand-in.
pid_t ApacheMain(const std::string& dir, pid_t standIn) {
    for (pid_t pid : TempInstallDir::ProcessesUsing(dir)) {
        if (ParentOf(pid) == standIn)
            return pid;
    }
    return 0;
}

class ServerRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(inst.Ok()) << inst.Error();
        CServerControl::StartStatusTimer(timers);
        context.messages = &messages;
    }

    void TearDown() override {
        TempInstallDir::KillProcessesUsing(inst.Dir());
        processes.ReapChildren();
    }

    bool PollUntil(const std::function<bool()>& done, unsigned timeoutMs) {
        for (unsigned elapsed = 0; !done(); elapsed += 50) {
            if (elapsed >= timeoutMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            timers.Advance(50);
        }
        return true;
    }

    void StartAndWait(CServerControl& server) {
        ASSERT_EQ(server.Start(), 0u);
        ASSERT_TRUE(PollUntil([&] { return server.GetState() != Starting; }, 5000));
        ASSERT_EQ(server.GetState(), Running);
    }

    void StopAndWait(CServerControl& server) {
        ASSERT_EQ(server.Stop(), 0u);
        ASSERT_TRUE(PollUntil([&] { return server.GetState() == Stopped; }, 20000))
            << server.GetStopFailure();
    }

    int GetWhenUp(int port, const std::string& path = "/") {
        for (int i = 0; i < 60; ++i) {
            const int status = HttpGet(port, path).status;
            if (status != 0)
                return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    bool NothingLeft(const std::string& dir) {
        return PollUntil([&] { return TempInstallDir::ProcessesUsing(dir).empty(); }, 5000);
    }

    TempInstallDir inst;
    PosixServerPlatform platform; // the system, wired as the program wires it
    PosixProcesses& processes = platform.Processes();
    PosixHostNetwork& network = platform.Network();
    ServerContext& context = platform.Context();
    ManualTimerHost timers;
    RecordingMessages messages;
};

// kill -9 of Apache's main process, of the program that runs it, and of both at once
// (its workers left on the port): nothing of that Apache stays, and the next Start serves.
TEST_F(ServerRecoveryTest, ApacheKilledLeavesNothingAndStartsAgain) {
    enum class Kill { Main, StandIn, Both, BothWorkersHeld };
    struct Case {
        const char* name;
        Kill kill;
        bool shutdownFirst; // "Apache -k shutdown" before the next Start
    };
    const Case cases[] = {
        {"main process", Kill::Main, false},
        {"stand-in", Kill::StandIn, false},
        {"both at once", Kill::Both, false},
        {"both, workers held still", Kill::BothWorkersHeld, false},
        {"both, workers held still, then -k shutdown", Kill::BothWorkersHeld, true},
    };
    CApacheServer apache(context, inst.Dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAndWait(apache);
        ASSERT_EQ(GetWhenUp(inst.ApachePort()), 200);
        const pid_t standIn = apache.GetProcessInfo().processId;
        const pid_t main = ApacheMain(inst.Dir(), standIn);
        ASSERT_GT(main, 0) << Census(inst.Dir());
        switch (c.kill) {
        case Kill::Main:
            ASSERT_EQ(kill(main, SIGKILL), 0);
            break;
        case Kill::StandIn:
            ASSERT_EQ(kill(standIn, SIGKILL), 0);
            break;
        case Kill::Both:
            // Held still, the main process cannot act on the stand-in's death.
            ASSERT_EQ(kill(main, SIGSTOP), 0);
            ASSERT_EQ(kill(standIn, SIGKILL), 0);
            ASSERT_EQ(kill(main, SIGKILL), 0);
            break;
        case Kill::BothWorkersHeld:
            // Workers held still are more likely to stay, deaf, on the port, as the ones
            // that ignore SIGTERM do (the kernel may still wake them: their process
            // group is orphaned).
            for (pid_t pid : TempInstallDir::ProcessesUsing(inst.Dir())) {
                if (pid != standIn)
                    kill(pid, SIGSTOP);
            }
            ASSERT_EQ(kill(standIn, SIGKILL), 0);
            ASSERT_EQ(kill(main, SIGKILL), 0);
            break;
        }
        ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 5000));
        if (c.kill == Kill::Both || c.kill == Kill::BothWorkersHeld) {
            // Workers that lost both their parents mostly stay and hold the port (now and
            // then they end by themselves, unless held still): the next Start, or Apache's
            // shutdown command, ends them.
            PollUntil([] { return false; }, 300);
            const bool held = network.ProbePort(inst.ApachePort()) == PortStatus::InUse;
            std::cout << "[ figures ] after kill -9 of " << c.name << ": " << Census(inst.Dir())
                      << " (port " << (held ? "held" : "free") << ")\n";
        } else {
            EXPECT_TRUE(NothingLeft(inst.Dir())) << Census(inst.Dir());
            std::cout << "[ figures ] after kill -9 of " << c.name << ": " << Census(inst.Dir())
                      << "\n";
        }
        if (c.shutdownFirst) {
            // Apache's shutdown command ends such leftovers too (it used to find nothing).
            const bool leftovers = !TempInstallDir::ProcessesUsing(inst.Dir()).empty();
            ProcessInfo info;
            LaunchOptions options;
            options.keepOutput = true;
            ASSERT_EQ(processes.CreateProcess(apache.StopCommand(), options, &info), 0u);
            const int code = processes.WaitChild(info.processId, 15000);
            // With nothing left it finds no server, which it says with exit code 1.
            EXPECT_EQ(code, leftovers ? 0 : 1);
            EXPECT_TRUE(NothingLeft(inst.Dir())) << Census(inst.Dir());
            EXPECT_EQ(network.ProbePort(inst.ApachePort()), PortStatus::Free)
                << "shutdown said " << code << ", leftovers " << leftovers << "; held by "
                << Holder(network, inst.ApachePort());
        }
        // The next Start ends what is left of this install's Apache and serves.
        const PortOwner holder = network.FindPortOwner(inst.ApachePort());
        SCOPED_TRACE("port held by " + std::to_string(holder.processId) + " " + holder.name +
                     "; left: " + Census(inst.Dir()));
        StartAndWait(apache);
        EXPECT_EQ(GetWhenUp(inst.ApachePort()), 200)
            << TempDir::Read(inst.Path("Server/Apache/logs/error.log"));
        StopAndWait(apache);
        EXPECT_TRUE(NothingLeft(inst.Dir())) << Census(inst.Dir());
    }
}

// A worker left on the port after its main process died, made certain: a process of our
// own that looks to the system as Apache's worker of this install does (a program named
// httpd with "-d <Server/Apache>") and holds the port, deaf to SIGTERM. Apache's shutdown
// command ends it and says so, and the next Start serves.
TEST_F(ServerRecoveryTest, ApacheShutdownEndsAWorkerLeftOnThePort) {
    const TempDir tools("halvex-leftover");
    const std::string worker = tools.File("httpd");
    std::filesystem::copy_file(std::filesystem::canonical("/usr/bin/python3"), worker);
    std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
    // One line: the program's command line is read up to its first line break.
    const std::string hold = "import signal, socket, sys, time; "
                             "signal.signal(signal.SIGTERM, signal.SIG_IGN); "
                             "s = socket.socket(socket.AF_INET6, socket.SOCK_STREAM); "
                             "s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0); "
                             "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); "
                             "s.bind(('::', int(sys.argv[3]))); "
                             "s.listen(8); "
                             "time.sleep(3600)";
    test::ChildProcess leftover(
        {worker, "-c", hold, "-d", inst.Path("Server/Apache"), std::to_string(inst.ApachePort())},
        {}, tools.File("worker.stderr"));
    ASSERT_TRUE(
        PollUntil([&] { return network.ProbePort(inst.ApachePort()) == PortStatus::InUse; }, 10000))
        << TempDir::Read(tools.File("worker.stderr"));
    ASSERT_FALSE(TempInstallDir::ProcessesUsing(inst.Dir()).empty());

    CApacheServer apache(context, inst.Dir());
    ProcessInfo info;
    LaunchOptions options;
    options.keepOutput = true;
    ASSERT_EQ(processes.CreateProcess(apache.StopCommand(), options, &info), 0u);
    EXPECT_EQ(processes.WaitChild(info.processId, 15000), 0);
    EXPECT_TRUE(NothingLeft(inst.Dir())) << Census(inst.Dir());
    EXPECT_EQ(network.ProbePort(inst.ApachePort()), PortStatus::Free)
        << Holder(network, inst.ApachePort());
    StartAndWait(apache);
    EXPECT_EQ(GetWhenUp(inst.ApachePort()), 200);
    StopAndWait(apache);
}

// Another install directory's servers are never taken over or ended: neither at the
// first poll, nor by a Start that finds its own port held by them.
TEST_F(ServerRecoveryTest, AnotherInstallsServersAreNeverTouched) {
    TempInstallDir other;
    ASSERT_TRUE(other.Ok()) << other.Error();
    CApacheServer otherApache(context, other.Dir());
    CMySQLServer otherMysql(context, other.Dir());
    otherMysql.SetRootPassword("tamborel");
    StartAndWait(otherApache);
    StartAndWait(otherMysql);
    ASSERT_EQ(GetWhenUp(other.ApachePort()), 200);

    // This install is set to the other one's Apache port.
    const std::string conf = inst.Path("Server/Apache/conf/httpd.conf");
    std::string text = TempDir::Read(conf);
    const std::string from = "\nPort " + std::to_string(inst.ApachePort()) + "\n";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(),
                 "\nPort " + std::to_string(other.ApachePort()) + "\n");
    TempDir::WriteFile(conf, text);

    CApacheServer apache(context, inst.Dir());
    CMySQLServer mysql(context, inst.Dir());
    EXPECT_EQ(apache.FindOwnServerProcess(), 0);
    EXPECT_EQ(mysql.FindOwnServerProcess(), 0);
    timers.Advance(700);
    EXPECT_EQ(apache.GetState(), Stopped);
    EXPECT_EQ(mysql.GetState(), Stopped);
    EXPECT_EQ(apache.Start(), 1u); // port error, as for any other program on it
    // Had the Start ended them, the other's servers would leave Running within a few status
    // polls (every 700 ms): none of them does.
    EXPECT_FALSE(PollUntil(
        [&] { return otherApache.GetState() != Running || otherMysql.GetState() != Running; },
        3000));
    EXPECT_EQ(otherApache.GetState(), Running);
    EXPECT_EQ(otherMysql.GetState(), Running);
    EXPECT_EQ(HttpGet(other.ApachePort(), "/").status, 200);

    StopAndWait(otherApache);
    StopAndWait(otherMysql);
}

// The program that owns the server objects is killed with both servers running; the next
// one shows them Running, stops them, and never starts a second mariadbd.
TEST_F(ServerRecoveryTest, ServersOfAKilledOwnerAreTakenOverAndStopped) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        // The first owner: starts both servers, says so, and waits to be killed.
        close(ready[0]);
        PosixProcesses ownProcesses;
        PosixServiceManager ownServices;
        PosixHostNetwork ownNetwork;
        SystemHandles ownHandles{ownServices, ownProcesses};
        SystemHandlesUse use{ownHandles};
        ServerContext ownContext{ownHandles, ownProcesses, ownNetwork};
        CApacheServer apache(ownContext, inst.Dir());
        CMySQLServer mysql(ownContext, inst.Dir());
        mysql.SetRootPassword("tamborel");
        bool ok = apache.Start() == 0 && mysql.Start() == 0;
        for (int i = 0; ok && i < 200 && !(apache.IsRunning() && mysql.IsRunning()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            apache.PollStatus();
            mysql.PollStatus();
        }
        const char answer = apache.IsRunning() && mysql.IsRunning() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
    ASSERT_EQ(GetWhenUp(inst.ApachePort()), 200);
    ASSERT_EQ(kill(owner, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(owner, &status, 0), owner);
    std::cout << "[ figures ] after kill -9 of the owner: " << Census(inst.Dir()) << "\n";

    // The new owner: its first poll finds both servers.
    CApacheServer apache(context, inst.Dir());
    CMySQLServer mysql(context, inst.Dir());
    mysql.SetRootPassword("tamborel");
    timers.Advance(700);
    EXPECT_EQ(apache.GetState(), Running);
    EXPECT_EQ(mysql.GetState(), Running);
    EXPECT_NE(apache.GetProcessInfo().processId, 0);
    EXPECT_NE(mysql.GetProcessInfo().processId, 0);

    // A second object's Start takes the running MariaDB over instead of starting one.
    CMySQLServer again(context, inst.Dir());
    EXPECT_EQ(again.Start(), 0u);
    EXPECT_EQ(again.GetProcessInfo().processId, mysql.GetProcessInfo().processId);
    // A second mariadbd, had one been started, would show and then end refused, taking the
    // second object out of Running once its first poll has shown it Running: over several
    // status polls neither happens.
    ASSERT_TRUE(PollUntil([&] { return again.GetState() == Running; }, 5000));
    EXPECT_FALSE(PollUntil(
        [&] { return CountMariadbd(inst.Dir()) != 1 || again.GetState() != Running; }, 3000));
    EXPECT_EQ(CountMariadbd(inst.Dir()), 1);
    EXPECT_EQ(again.GetState(), Running);

    StopAndWait(mysql);
    StopAndWait(apache);
    timers.Advance(700);
    EXPECT_EQ(again.GetState(), Stopped);
    EXPECT_TRUE(NothingLeft(inst.Dir())) << Census(inst.Dir());
    EXPECT_EQ(network.ProbePort(inst.ApachePort()), PortStatus::Free);
}

// A MariaDB killed outright whose parent cannot reap it stays a zombie under the number
// in its pid file. That is no running server: it is not taken over, and the next Start
// starts a fresh one.
TEST_F(ServerRecoveryTest, AZombieServerIsNotTakenForARunningOne) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        close(ready[0]);
        PosixProcesses ownProcesses;
        PosixServiceManager ownServices;
        PosixHostNetwork ownNetwork;
        SystemHandles ownHandles{ownServices, ownProcesses};
        SystemHandlesUse use{ownHandles};
        ServerContext ownContext{ownHandles, ownProcesses, ownNetwork};
        CMySQLServer mysql(ownContext, inst.Dir());
        int pid = 0;
        if (mysql.Start() == 0)
            pid = mysql.GetProcessInfo().processId;
        (void)!write(ready[1], &pid, sizeof pid);
        for (;;)
            pause();
    }
    close(ready[1]);
    int server = 0;
    ASSERT_EQ(read(ready[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(ready[0]);
    ASSERT_GT(server, 0);
    // Up and listening, then ended outright while its parent is held still.
    for (int i = 0; i < 100 && !std::filesystem::exists(inst.Path("Server/MySQL/data/mysqld.pid"));
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kill(owner, SIGSTOP), 0);
    ASSERT_EQ(kill(server, SIGKILL), 0);
    ASSERT_TRUE(PollUntil([&] { return TempInstallDir::IsZombie(server); }, 5000));
    ASSERT_TRUE(std::filesystem::exists(inst.Path("Server/MySQL/data/mysqld.pid")));
    // The killed server's port is let go as its files are torn down, which the kernel may
    // finish a little after the process has become a zombie (MariaDB's io_uring).
    ASSERT_TRUE(
        PollUntil([&] { return network.ProbePort(inst.MysqlPort()) == PortStatus::Free; }, 10000));

    CMySQLServer mysql(context, inst.Dir());
    mysql.SetRootPassword("tamborel");
    EXPECT_EQ(mysql.FindOwnServerProcess(), 0);
    StartAndWait(mysql);
    EXPECT_NE(mysql.GetProcessInfo().processId, server);
    // A fresh server that could not use the data would end within a few status polls.
    EXPECT_FALSE(PollUntil([&] { return mysql.GetState() != Running; }, 3000));
    EXPECT_EQ(mysql.GetState(), Running)
        << TempDir::Read(inst.Path("Server/MySQL/data/mysqld.err"));
    StopAndWait(mysql);
    kill(owner, SIGKILL);
    int status = 0;
    waitpid(owner, &status, 0);
}

// The MariaDB program refuses to become a second server of the same data directory,
// whoever starts it.
TEST_F(ServerRecoveryTest, SecondMariadbOnTheSameDataIsRefused) {
    CMySQLServer mysql(context, inst.Dir());
    mysql.SetRootPassword("tamborel");
    StartAndWait(mysql);
    // Its own command line, run past the server object.
    EXPECT_EQ(processes.CreateProcess(mysql.StartCommand(), {}, nullptr), 0u);
    // The second one says why it does not start, and ends.
    EXPECT_TRUE(PollUntil(
        [&] {
            return TempDir::Read(inst.Path("Server/MySQL/data/mysqld.err"))
                       .find("not started: a server of") != std::string::npos;
        },
        20000));
    EXPECT_TRUE(PollUntil([&] { return CountMariadbd(inst.Dir()) == 1; }, 10000));
    EXPECT_EQ(CountMariadbd(inst.Dir()), 1);
    EXPECT_NE(
        TempDir::Read(inst.Path("Server/MySQL/data/mysqld.err")).find("not started: a server of"),
        std::string::npos);
    StopAndWait(mysql);
}

// A stop sent the moment the server shows Running (before it takes connections) is not
// lost; a stop refused for a wrong password brings the state back with the reason.
TEST_F(ServerRecoveryTest, MariadbStopRightAfterRunningStops) {
    struct Case {
        const char* name;
        bool pollAtOnce; // the first poll comes the moment after Start, not 700 ms later
    };
    const Case cases[] = {{"first poll at once", true}, {"the poller's own first pass", false}};
    CMySQLServer mysql(context, inst.Dir());
    mysql.SetRootPassword("tamborel");
    int sentEarly = 0;
    for (const auto& c : cases) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(round));
            ASSERT_EQ(mysql.Start(), 0u);
            if (c.pollAtOnce)
                mysql.PollStatus();
            else
                ASSERT_TRUE(PollUntil([&] { return mysql.GetState() != Starting; }, 5000));
            ASSERT_EQ(mysql.GetState(), Running);
            sentEarly += test::PortAccepts(inst.MysqlPort()) ? 0 : 1;
            StopAndWait(mysql);
            EXPECT_TRUE(mysql.GetStopFailure().empty()) << mysql.GetStopFailure();
        }
    }
    std::cout << "[ figures ] stops sent before MariaDB took connections: " << sentEarly
              << " of 4, all of them stopped\n";
    EXPECT_GE(sentEarly, 1);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(NothingLeft(inst.Dir())) << Census(inst.Dir());
}

TEST_F(ServerRecoveryTest, MariadbStopWithAWrongPasswordReturnsToRunningWithTheReason) {
    CMySQLServer mysql(context, inst.Dir());
    struct Case {
        const char* password;
        const char* reason;
    };
    const Case cases[] = {
        {"not-the-password", "MySQL could not be stopped: access denied for root: the stored "
                             "password is wrong"},
        {"", "MySQL could not be stopped: access denied for root: no password is stored, and "
             "the server needs one"},
    };
    mysql.SetRootPassword("tamborel");
    StartAndWait(mysql);
    const int pid = mysql.GetProcessInfo().processId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        messages.texts.clear();
        mysql.SetRootPassword(c.password);
        ASSERT_EQ(mysql.Stop(), 0u);
        EXPECT_EQ(mysql.GetState(), Stopping);
        ASSERT_TRUE(PollUntil([&] { return mysql.GetState() != Stopping; }, 20000));
        EXPECT_EQ(mysql.GetState(), Running);
        EXPECT_EQ(mysql.GetStopFailure(), c.reason);
        EXPECT_EQ(messages.texts, std::vector<std::string>{c.reason});
        EXPECT_EQ(mysql.GetProcessInfo().processId, pid);
        EXPECT_TRUE(processes.IsProcessAlive(pid));
    }
    // Not stuck: with the right password the next Stop stops it.
    mysql.SetRootPassword("tamborel");
    StopAndWait(mysql);
    EXPECT_TRUE(mysql.GetStopFailure().empty());
}

// Every process's command line, read again and again while servers start and stop and
// the MySQL console runs, never shows the root password.
class CommandLineSampler {
public:
    explicit CommandLineSampler(std::string secret) : m_secret(std::move(secret)) {
        m_thread = std::thread([this] { Run(); });
    }
    ~CommandLineSampler() { Finish(); }
    void Finish() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Sightings() const { return m_sightings; }
    int Samples() const { return m_samples; }
    // How many samples saw a MySQL client running: the sampler was looking at the right time.
    int ClientSightings() const { return m_clients; }

private:
    void Run() {
        while (!m_stop) {
            DIR* proc = opendir("/proc");
            if (!proc)
                return;
            bool client = false;
            while (dirent* e = readdir(proc)) {
                if (e->d_name[0] < '0' || e->d_name[0] > '9')
                    continue;
                // Plain reads: a process may end while it is read.
                const std::string path = std::string("/proc/") + e->d_name + "/cmdline";
                const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                std::string text;
                char buf[4096];
                ssize_t n = 0;
                while ((n = read(fd, buf, sizeof buf)) > 0)
                    text.append(buf, static_cast<std::size_t>(n));
                close(fd);
                if (text.find(m_secret) != std::string::npos)
                    ++m_sightings;
                const std::string program = text.substr(0, text.find('\0'));
                const std::string name = program.substr(program.rfind('/') + 1);
                if (name == "mariadb-admin" || name == "mysqladmin" || name == "mariadb" ||
                    name == "mysql")
                    client = true;
            }
            closedir(proc);
            ++m_samples;
            m_clients += client ? 1 : 0;
        }
    }

    std::string m_secret;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sightings{0};
    std::atomic<int> m_samples{0};
    std::atomic<int> m_clients{0};
    std::thread m_thread;
};

// Another user's look-alikes of this install's servers on its ports: a program started as
// "<install>/Server/Apache/Apache -k start" and one as "mariadbd --defaults-file=<my.cnf>"
// that asks for the password in clear text. Neither is taken for ours: both stay Stopped,
// a stop sends nothing, and the start names the port's holder. Sent the shutdown anyway,
// the install's MySQL client refuses the clear-text request and the password never leaves.
TEST_F(ServerRecoveryTest, AnotherUsersLookAlikesAreNotTakenOverAndNeverGetThePassword) {
    if (::geteuid() != 0)
        GTEST_SKIP() << test::kSkipNotRoot << "running as another user needs root";
    test::TempDir work("halvex-lookalike");
    ::chmod(work.Path().c_str(), 0777);
    const std::string script = work.File("fake.py");
    const std::string log = work.File("connections.log");
    TempDir::WriteFile(script, test::kCleartextMysqlServer);
    TempDir::WriteFile(log, "");
    ::chmod(script.c_str(), 0644);
    ::chmod(log.c_str(), 0666);
    const std::string myCnf = inst.Path("Server/MySQL/my.cnf");
    using test::AsNobodyNamed;
    test::ChildProcess fakeApache(
        AsNobodyNamed(inst.Path("Server/Apache/Apache"),
                      {"-c",
                       "import socket,time;s=socket.socket();"
                       "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1);s.bind(('0.0.0.0'," +
                           std::to_string(inst.ApachePort()) + "));s.listen(1);time.sleep(120)",
                       "-k", "start"}),
        {}, work.File("apache.err"));
    test::ChildProcess fakeMariadb(
        AsNobodyNamed("mariadbd",
                      {script, std::to_string(inst.MysqlPort()), log, "mysql_clear_password",
                       "dialog", "sha256_password", "--defaults-file=" + myCnf}),
        {}, work.File("mariadb.err"));
    ASSERT_TRUE(PollUntil(
        [&] {
            return network.ProbePort(inst.ApachePort()) == PortStatus::InUse &&
                   network.FindPortOwner(inst.MysqlPort()).processId == fakeMariadb.Pid();
        },
        10000))
        << TempDir::Read(work.File("apache.err")) << TempDir::Read(work.File("mariadb.err"));

    CApacheServer apache(context, inst.Dir());
    CMySQLServer mysql(context, inst.Dir());
    const std::string password = "Lookalike-" + std::to_string(getpid());
    mysql.SetRootPassword(password);
    timers.Advance(CServerControl::kStatusIntervalMs);
    EXPECT_EQ(apache.GetState(), Stopped);
    EXPECT_EQ(mysql.GetState(), Stopped);
    EXPECT_EQ(apache.Stop(), 0u);
    EXPECT_EQ(mysql.Stop(), 0u);
    EXPECT_EQ(apache.Start(), 1u) << "the port is taken, by someone else";
    const PortOwner holder = network.FindPortOwner(inst.ApachePort());
    EXPECT_EQ(holder.processId, fakeApache.Pid());
    EXPECT_EQ(holder.name, "python3");
    timers.Advance(CServerControl::kStatusIntervalMs);
    EXPECT_EQ(apache.GetState(), Stopped);
    EXPECT_EQ(mysql.GetState(), Stopped);
    EXPECT_EQ(TempDir::Read(log), "") << "nothing was sent to the fake server";

    // The stop program itself, sent to the fake server, which asks for the password in
    // clear text, as a dialog's answer, or encrypted with its own key: refused each time,
    // and no password goes out.
    for (const char* plugin : {"mysql_clear_password", "dialog", "sha256_password"}) {
        SCOPED_TRACE(plugin);
        LaunchOptions options;
        options.hidden = true;
        options.keepOutput = true;
        options.environment = mysql.StopEnvironment();
        ProcessInfo info;
        ASSERT_EQ(processes.CreateProcess(mysql.StopCommand(), options, &info), 0u);
        std::optional<ChildExit> exit;
        ASSERT_TRUE(PollUntil(
            [&] { return (exit = processes.TakeChildExit(info.processId)).has_value(); }, 20000));
        EXPECT_NE(exit->exitCode, 0);
        EXPECT_NE(exit->output.find(std::string("Plugin ") + plugin + " could not be loaded"),
                  std::string::npos)
            << exit->output;
    }
    const std::string seen = TempDir::Read(log);
    size_t connections = 0;
    for (size_t at = seen.find("connection"); at != std::string::npos;
         at = seen.find("connection", at + 1))
        ++connections;
    EXPECT_EQ(connections, 3u) << seen;
    EXPECT_EQ(seen.find(test::Hex(password)), std::string::npos) << seen;
}

// A new root password reaches the running server over the install's own client, and the
// stops after it use it. Without a server, or with a wrong current password, the change is
// refused with the reason and the server keeps its password.
TEST_F(ServerRecoveryTest, ARootPasswordChangeReachesTheRunningServer) {
    std::string error;
    EXPECT_FALSE(ApplyMysqlRootPassword(processes, inst.Dir(), "tamborel", "unused", error));
    EXPECT_NE(error.find("MySQL is not running"), std::string::npos) << error;

    CMySQLServer mysql(context, inst.Dir());
    mysql.SetRootPassword("tamborel");
    StartAndWait(mysql);
    const std::string fresh = "N3w'pass\\-" + std::to_string(getpid());
    bool applied = false;
    // Just started, the server may not take connections yet.
    for (int i = 0; i < 100 && !applied; ++i) {
        applied = ApplyMysqlRootPassword(processes, inst.Dir(), "tamborel", fresh, error);
        if (!applied && error.find("not running") == std::string::npos)
            break;
        if (!applied)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(applied) << error;
    EXPECT_FALSE(ApplyMysqlRootPassword(processes, inst.Dir(), "tamborel", "other", error));
    EXPECT_NE(error.find("refused the stored password"), std::string::npos) << error;
    // The old password no longer stops it; the new one does.
    ASSERT_EQ(mysql.Stop(), 0u);
    ASSERT_TRUE(PollUntil([&] { return mysql.GetState() != Stopping; }, 20000));
    EXPECT_EQ(mysql.GetState(), Running);
    EXPECT_NE(mysql.GetStopFailure().find("the stored password is wrong"), std::string::npos)
        << mysql.GetStopFailure();
    mysql.SetRootPassword(fresh);
    StopAndWait(mysql);
}

TEST_F(ServerRecoveryTest, ThePasswordNeverAppearsOnACommandLine) {
    {
        // The sampler sees a secret that is on a command line, even briefly.
        const std::string canary = "canary-" + std::to_string(getpid());
        CommandLineSampler sampler(canary);
        test::ChildProcess shown({"/bin/sh", "-c", "sleep 0.3", "sh", canary}, {});
        ASSERT_TRUE(shown.Wait(std::chrono::seconds(5)).has_value());
        sampler.Finish();
        ASSERT_GT(sampler.Sightings(), 0);
    }
    // A password of its own, so nothing else on the machine shows it.
    const std::string password = "Pw-" + std::to_string(getpid()) + "-tamborel";
    {
        CMySQLServer mysql(context, inst.Dir());
        mysql.SetRootPassword("tamborel");
        StartAndWait(mysql);
        // Set through the server itself, then used by every later stop.
        const std::string setPassword = "ALTER USER 'root'@'localhost' IDENTIFIED BY '" + password +
                                        "'; ALTER USER 'root'@'127.0.0.1' "
                                        "IDENTIFIED BY '" +
                                        password + "'; FLUSH PRIVILEGES;";
        TempDir::WriteFile(inst.Path("phptemp/pw.sql"), setPassword);
        int rc = -1;
        for (int i = 0; i < 40 && rc != 0; ++i) {
            const std::string cmd = "MYSQL_PWD=tamborel " +
                                    ShellQuote(inst.Path("Server/MySQL/bin/mysql")) + " -uroot < " +
                                    ShellQuote(inst.Path("phptemp/pw.sql")) + " >/dev/null 2>&1";
            rc = std::system(cmd.c_str());
            if (rc != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_EQ(rc, 0);
        mysql.SetRootPassword(password);
        StopAndWait(mysql);
    }

    const char* env = std::getenv("HALVEX_STOP_CYCLES");
    const int cycles = env ? std::max(1, std::atoi(env)) : 4;
    CommandLineSampler sampler(password);
    CMySQLServer mysql(context, inst.Dir());
    CApacheServer apache(context, inst.Dir());
    mysql.SetRootPassword(password);
    int stops = 0;
    for (int i = 0; i < cycles; ++i) {
        StartAndWait(mysql);
        StartAndWait(apache);
        StopAndWait(mysql);
        StopAndWait(apache);
        ++stops;
    }
    // The console command line of the monitor, run in a "terminal" that just runs it.
    const std::string fakeBin = inst.Path("phptemp/fake-bin");
    std::filesystem::create_directories(fakeBin);
    TempDir::WriteFile(fakeBin + "/x-terminal-emulator", "#!/bin/sh\nshift\nexec \"$@\"\n");
    chmod((fakeBin + "/x-terminal-emulator").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (fakeBin + ":" + oldPath).c_str(), 1);
    StartAndWait(mysql);
    PosixShell shell(processes);
    char console[600];
    std::snprintf(console, sizeof console, fmt::kMysqlConsole, inst.Dir().c_str(),
                  password.c_str());
    EXPECT_EQ(shell.RunInTerminal(console, {}), 0u);
    // And the console as the monitor opens it: the password in the terminal's environment.
    EXPECT_EQ(shell.RunInTerminal("\"" + inst.Path("Server/MySQL/bin/mysql") + "\" -uroot",
                                  {"MYSQL_PWD=" + password}),
              0u);
    setenv("PATH", oldPath.c_str(), 1);
    PollUntil([] { return false; }, 500);
    // A password change: the current one and the new one (the same here) go to the client.
    std::string error;
    EXPECT_TRUE(ApplyMysqlRootPassword(processes, inst.Dir(), password, password, error)) << error;
    StopAndWait(mysql);
    ++stops;
    sampler.Finish();

    std::cout << "[ figures ] password sightings in " << sampler.Samples()
              << " samples of every command line over " << stops
              << " stops, two consoles and a password change: " << sampler.Sightings()
              << " (samples with a MySQL "
              << "client running: " << sampler.ClientSightings() << ")\n";
    EXPECT_EQ(sampler.Sightings(), 0);
    EXPECT_GT(sampler.ClientSightings(), 0) << "the sampler never saw a client run";
}

} // namespace

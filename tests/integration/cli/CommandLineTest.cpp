// Halvex5's command line and its monitor without windows, as real processes on a fresh
// install directory with the real Apache, PHP and MariaDB.
#include "core/config/InstallLayout.h"

#include "ChildProcess.h"
#include "FakeMysqlServer.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "WaitFor.h"
#include "servers_HttpGet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace hvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AsNobodyNamed;
using test::ChildProcess;
using test::kCleartextMysqlServer;
using test::kSkipNotRoot;
using test::TempDir;
using test::TempInstallDir;
using test::WaitFor;

// Something holds 127.0.0.1:port (binding it fails): asked without connecting.
bool PortTaken(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Never in the way of a server binding the port at the same moment.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0;
    ::close(fd);
    return taken;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// A program run to its end, its output kept.
Outcome RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const TempDir& scratch, std::chrono::milliseconds timeout = 120s) {
    static int counter = 0;
    const std::string out = scratch.File("run" + std::to_string(++counter) + ".out");
    const std::string err = out + ".err";
    std::vector<std::string> shell = {
        "/bin/sh", "-c", "o=$1; e=$2; shift 2; exec \"$@\" >\"$o\" 2>\"$e\"", "sh", out, err};
    shell.insert(shell.end(), argv.begin(), argv.end());
    ChildProcess child(shell, env);
    Outcome r;
    r.code = child.Wait(timeout).value_or(-1);
    r.out = TempDir::Read(out);
    r.err = TempDir::Read(err);
    return r;
}

std::string ExeOf(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
}

// Runs Halvex5 from a fresh install directory with the servers' auto-starts off and every
// internet service pointed at a closed loopback port.
class CommandLine : public ::testing::Test {
protected:
    TempInstallDir m_inst;
    TempDir m_runtime{"halvex-cli-rt"};
    TempDir m_scratch{"halvex-cli"};
    std::unique_ptr<ChildProcess> m_monitor;

    void SetUp() override {
        ASSERT_TRUE(m_inst.Ok()) << m_inst.Error();
        ::chmod(m_runtime.Path().c_str(), 0700);
        WriteIni("N");
        // A page that needs PHP, and one that needs PHP and MariaDB.
        std::ofstream(m_inst.Path("htdocs/answer.php")) << "<?php echo 6 * 7;";
        std::ofstream(m_inst.Path("htdocs/db.php"))
            << "<?php mysqli_report(MYSQLI_REPORT_OFF);"
               "$db = mysqli_connect('127.0.0.1', 'root', 'tamborel', '', "
            << m_inst.MysqlPort()
            << ");"
               "if (!$db) { echo 'no connection: ', mysqli_connect_error(); exit; }"
               "$r = mysqli_query($db, 'SELECT 6 * 7');"
               "echo 'answer ', mysqli_fetch_row($r)[0];";
    }

    void WriteIni(const std::string& autoStart) {
        std::ofstream(IniPath(m_inst.Dir()))
            << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nAUTO_TRAY=N\n"
            << "AUTO_START_APACHE=" << autoStart << "\nAUTO_START_MYSQL=" << autoStart
            << "\nAUTO_START_UPDATE=N\n"
            << "UPDATE_URL=http://127.0.0.1:9\nHALVEXNET_URL=http://127.0.0.1:9\n"
            << "DNIP_URL=http://127.0.0.1:9\n"
            << "[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n[DDNS]\nDDNS_AUTO_UPDATE=N\n";
    }

    std::vector<std::string> Env() const {
        return {"XDG_RUNTIME_DIR=" + m_runtime.Path().substr(0, m_runtime.Path().size() - 1),
                "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8", "QT_QPA_PLATFORM="};
    }

    std::string Program() const { return m_inst.Path("Halvex5"); }
    std::string MonitorOutput() const { return TempDir::Read(m_scratch.File("monitor.out")); }

    void StartHeadless() {
        m_monitor = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" --headless >\"$1\" 2>&1",
                                     Program(), m_scratch.File("monitor.out")},
            Env());
        ASSERT_TRUE(m_monitor->Started());
        // The first refresh prints both states; the channel listens before it.
        ASSERT_TRUE(WaitFor([&] { return Contains(MonitorOutput(), "mysql: "); }, 30s))
            << MonitorOutput();
    }

    Outcome Cli(std::vector<std::string> args) {
        args.insert(args.begin(), Program());
        return RunToEnd(args, Env(), m_scratch);
    }

    // Server processes started from the install directory (not the monitor itself).
    std::vector<pid_t> ServerProcesses() const {
        std::vector<pid_t> servers;
        for (pid_t pid : TempInstallDir::ProcessesUsing(m_inst.Dir())) {
            if (fs::path(ExeOf(pid)).filename() != "Halvex5")
                servers.push_back(pid);
        }
        return servers;
    }

    // The server processes left, each as "pid name state", for a failure message.
    std::string DescribeServerProcesses() const {
        std::string out;
        for (pid_t pid : ServerProcesses()) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const auto close = text.rfind(')');
            const auto open = text.find('(');
            if (close == std::string::npos || open == std::string::npos || close + 2 >= text.size())
                continue;
            out += std::to_string(pid) + " " + text.substr(open + 1, close - open - 1) + " " +
                   text[close + 2] + "; ";
        }
        return out;
    }

    test::HttpReply Page(const std::string& path, const std::string& expected) {
        test::HttpReply reply;
        WaitFor(
            [&] {
                reply = test::HttpGet(m_inst.ApachePort(), path, 3000);
                return reply.status == 200 && reply.body == expected;
            },
            20s);
        return reply;
    }

    std::string MariaDbLog() const {
        return TempDir::Read(m_inst.Path("Server/MySQL/data/mysqld.err"));
    }
};

TEST_F(CommandLine, StartStatusStopAgainstARunningHeadlessMonitor) {
    StartHeadless();
    const std::string apacheLine =
        "apache: Running on http://127.0.0.1:" + std::to_string(m_inst.ApachePort()) + "/";
    const std::string mysqlLine =
        "mysql: Running on 127.0.0.1:" + std::to_string(m_inst.MysqlPort());

    const Outcome start = Cli({"--start", "all"});
    EXPECT_EQ(start.code, 0) << start.out << start.err << MonitorOutput();
    EXPECT_TRUE(Contains(start.out, apacheLine)) << start.out;
    EXPECT_TRUE(Contains(start.out, mysqlLine)) << start.out;
    EXPECT_EQ(Page("/answer.php", "42").body, "42");
    EXPECT_EQ(Page("/db.php", "answer 42").body, "answer 42");

    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, apacheLine + "\n" + mysqlLine + "\n");

    // Starting what runs changes nothing and succeeds.
    EXPECT_EQ(Cli({"--start", "apache"}).code, 0);

    const Outcome stop = Cli({"--stop", "all"});
    EXPECT_EQ(stop.code, 0) << stop.out << stop.err;
    EXPECT_EQ(stop.out, "apache: Stopped\nmysql: Stopped\n");
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 10s))
        << ServerProcesses().size() << " server processes left";
    EXPECT_FALSE(m_monitor->Wait(0ms).has_value()) << "the monitor keeps running";

    // The monitor printed each state it showed.
    const std::string log = MonitorOutput();
    EXPECT_TRUE(Contains(log, apacheLine)) << log;
    EXPECT_TRUE(Contains(log, mysqlLine)) << log;
    EXPECT_TRUE(Contains(log, "apache: Stopped")) << log;
}

// The root password changed in one place: "--mysql-password" reads it from standard
// input, the running server takes it, then it is stored, and the monitor's stops use it.
// Without a server nothing is stored. While the default is in use, the headless monitor
// says so once at start.
TEST_F(CommandLine, MysqlPasswordGoesToTheRunningServerFirstThenIsStored) {
    StartHeadless();
    std::string log = MonitorOutput();
    const std::string notice = "root password is still the default one; change it with "
                               "'Halvex5 --mysql-password'";
    EXPECT_TRUE(Contains(log, notice)) << log;
    EXPECT_EQ(log.find(notice), log.rfind(notice)) << "said once: " << log;

    const std::string input = m_scratch.File("password.txt");
    std::ofstream(input) << "N3w 'secret\\" << getpid() << "\n";
    const std::string wanted = "N3w 'secret\\" + std::to_string(getpid());
    auto change = [&] {
        return RunToEnd(
            {"/bin/sh", "-c", "exec \"$0\" --mysql-password < \"$1\"", Program(), input}, Env(),
            m_scratch, 60s);
    };
    const std::string ini = m_inst.Path("Halvex5.ini");
    // No server: refused with the reason, nothing stored.
    const Outcome refused = change();
    EXPECT_EQ(refused.code, 1) << refused.out << refused.err;
    EXPECT_TRUE(Contains(refused.err, "MySQL is not running")) << refused.err;
    EXPECT_TRUE(Contains(TempDir::Read(ini), "MYSQL_ROOT_PASS=tamborel\n"));

    ASSERT_EQ(Cli({"--start", "mysql"}).code, 0) << MonitorOutput();
    Outcome changed;
    // Running, the server may need a moment before it takes connections.
    for (int i = 0; i < 50; ++i) {
        changed = change();
        if (changed.code == 0 || !Contains(changed.err, "not running"))
            break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(changed.code, 0) << changed.out << changed.err;
    EXPECT_TRUE(Contains(TempDir::Read(ini), "MYSQL_ROOT_PASS=" + wanted + "\n"))
        << TempDir::Read(ini);
    const Outcome stop = Cli({"--stop", "mysql"});
    EXPECT_EQ(stop.code, 0) << stop.out << stop.err << MonitorOutput();
    EXPECT_EQ(stop.out, "mysql: Stopped\n");
}

TEST_F(CommandLine, RestartPassesThroughStoppedAndComesBack) {
    StartHeadless();
    ASSERT_EQ(Cli({"--start", "apache"}).code, 0);
    const auto before = ServerProcesses();
    const Outcome restart = Cli({"--restart", "apache"});
    EXPECT_EQ(restart.code, 0) << restart.out << restart.err;
    EXPECT_TRUE(Contains(restart.out, "apache: Running")) << restart.out;
    EXPECT_NE(ServerProcesses(), before) << "a new Apache runs";
    EXPECT_EQ(Page("/answer.php", "42").body, "42");
}

TEST_F(CommandLine, SigtermStopsBothServersGracefully) {
    WriteIni("Y"); // timer 10 starts both
    StartHeadless();
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string log = MonitorOutput();
            return Contains(log, "apache: Running") && Contains(log, "mysql: Running");
        },
        30s))
        << MonitorOutput();
    ASSERT_EQ(Page("/db.php", "answer 42").body, "answer 42");
    const std::size_t logBefore = MariaDbLog().size();

    m_monitor->Kill(SIGTERM);
    const auto code = m_monitor->Wait(60s);
    ASSERT_TRUE(code.has_value()) << "SIGTERM ends the monitor";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(Contains(MonitorOutput(), "SIGTERM received; stopping the servers"))
        << MonitorOutput();
    // The monitor ends once its servers have stopped; the kernel may take a moment more
    // to finish the last of their threads.
    if (const std::string atEnd = DescribeServerProcesses(); !atEnd.empty())
        std::cout << "[ figures ] server processes as the monitor ended: " << atEnd << "\n";
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 10s))
        << "no server outlives the monitor: " << DescribeServerProcesses();
    const std::string shutdown = MariaDbLog().substr(logBefore);
    EXPECT_TRUE(Contains(shutdown, "Shutdown complete")) << shutdown;

    // The next start finds a cleanly closed data directory.
    WriteIni("N");
    StartHeadless();
    const std::size_t logAtRestart = MariaDbLog().size();
    ASSERT_EQ(Cli({"--start", "mysql"}).code, 0);
    ASSERT_EQ(Cli({"--start", "apache"}).code, 0);
    EXPECT_EQ(Page("/db.php", "answer 42").body, "answer 42");
    const std::string restart = MariaDbLog().substr(logAtRestart);
    EXPECT_FALSE(Contains(restart, "crash recovery")) << restart;
    EXPECT_FALSE(Contains(restart, "was not closed cleanly")) << restart;
    m_monitor->Kill(SIGINT);
    ASSERT_TRUE(m_monitor->Wait(60s).has_value()) << "SIGINT ends it too";
    if (const std::string atEnd = DescribeServerProcesses(); !atEnd.empty())
        std::cout << "[ figures ] server processes as the monitor ended: " << atEnd << "\n";
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 10s))
        << DescribeServerProcesses();
}

TEST_F(CommandLine, StartWithoutMonitorTakesOverTheStaleSocketOfAKilledOne) {
    StartHeadless();
    const std::string socket = m_runtime.File("Halvex5-" + std::to_string(::getuid()) + ".socket");
    ASSERT_TRUE(fs::exists(socket));
    m_monitor->Kill(SIGKILL);
    ASSERT_TRUE(m_monitor->Wait(10s).has_value());
    ASSERT_TRUE(fs::exists(socket)) << "a killed monitor leaves its socket";

    EXPECT_EQ(Cli({"--status"}).code, 3) << "a stale socket is no monitor";
    const Outcome start = Cli({"--start", "apache"});
    EXPECT_EQ(start.code, 0) << start.out << start.err;
    const std::string log = m_inst.Path("Halvex5.log");
    EXPECT_TRUE(Contains(start.out, "Started a monitor without windows; its output goes to " + log))
        << start.out;
    EXPECT_TRUE(Contains(start.out, "apache: Running")) << start.out;
    EXPECT_EQ(Page("/answer.php", "42").body, "42");
    EXPECT_TRUE(WaitFor([&] { return Contains(TempDir::Read(log), "apache: Running"); }, 5s))
        << TempDir::Read(log);

    // The background monitor is a monitor like any other: it stops on request and on SIGTERM.
    EXPECT_EQ(Cli({"--stop", "all"}).code, 0);
    pid_t background = 0;
    for (pid_t pid : TempInstallDir::ProcessesUsing(m_inst.Dir()))
        if (fs::path(ExeOf(pid)).filename() == "Halvex5")
            background = pid;
    ASSERT_GT(background, 0);
    ::kill(background, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ::kill(background, 0) != 0; }, 30s));
}

TEST_F(CommandLine, ALockHeldByAProcessThatNeverAnswersIsTakenOver) {
    // A live process holds the lock but never listens (a monitor that hangs before its
    // socket, or lost it): the next start waits a little, then becomes the monitor.
    ChildProcess holder({"/bin/sleep", "120"}, {});
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::ofstream(m_runtime.File("Halvex5-" + std::to_string(::getuid()) + ".lock"))
        << holder.Pid() << "\nsleep\n"
        << host << "\n";
    StartHeadless();
    EXPECT_TRUE(Contains(MonitorOutput(), "does not answer; taking over")) << MonitorOutput();
    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, "apache: Stopped\nmysql: Stopped\n");
    // And a second --headless now finds it and leaves.
    const Outcome second = RunToEnd({Program(), "--headless"}, Env(), m_scratch, 30s);
    EXPECT_EQ(second.code, 1);
    EXPECT_TRUE(Contains(second.err, "a monitor already runs")) << second.err;
    // A window start hands it command 130 and says that it has no window to show.
    auto windowEnv = Env();
    windowEnv.push_back("QT_QPA_PLATFORM=offscreen");
    const Outcome window = RunToEnd({Program()}, windowEnv, m_scratch, 30s);
    EXPECT_EQ(window.code, 0);
    EXPECT_TRUE(Contains(window.err, "runs without windows")) << window.err;
    EXPECT_TRUE(WaitFor([&] { return Contains(MonitorOutput(), "command 130 received"); }, 5s));
}

TEST_F(CommandLine, AStartRefusedForATakenPortSaysWhoHoldsIt) {
    StartHeadless();
    // This test holds Apache's port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(m_inst.ApachePort()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 1), 0);

    const Outcome start = Cli({"--start", "apache"});
    ::close(fd);
    EXPECT_EQ(start.code, 1) << start.out << start.err;
    EXPECT_EQ(start.out, "apache: Stopped\n");
    EXPECT_TRUE(Contains(start.err, "apache: did not start: ")) << start.err;
    EXPECT_TRUE(Contains(start.err, "(pid " + std::to_string(::getpid()) + ")")) << start.err;
    EXPECT_TRUE(Contains(MonitorOutput(), "warning: ")) << MonitorOutput();
}

// Another user's look-alikes of this install's servers hold their ports when the monitor
// starts: a program started as "<install>/Server/Apache/Apache -k start", and one as
// "mariadbd --defaults-file=<my.cnf>" that asks for the password in clear text. The monitor
// shows both Stopped, "--stop all" sends the fake server nothing, and a start names the
// port's holder.
TEST_F(CommandLine, AnotherUsersLookAlikesAreNotRunningAndStopAllSendsNoPassword) {
    if (::geteuid() != 0)
        GTEST_SKIP() << kSkipNotRoot << "running as another user needs root";
    TempDir work("halvex-cli-lookalike");
    ::chmod(work.Path().c_str(), 0777);
    const std::string script = work.File("fake.py");
    const std::string log = work.File("connections.log");
    std::ofstream(script) << kCleartextMysqlServer;
    std::ofstream(log) << "";
    ::chmod(script.c_str(), 0644);
    ::chmod(log.c_str(), 0666);
    ChildProcess fakeApache(
        AsNobodyNamed(m_inst.Path("Server/Apache/Apache"),
                      {"-c",
                       "import socket,time;s=socket.socket();"
                       "s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1);s.bind(('0.0.0.0'," +
                           std::to_string(m_inst.ApachePort()) + "));s.listen(1);time.sleep(120)",
                       "-k", "start"}),
        {});
    ChildProcess fakeMariadb(
        AsNobodyNamed("mariadbd", {script, std::to_string(m_inst.MysqlPort()), log,
                                   "--defaults-file=" + m_inst.Path("Server/MySQL/my.cnf")}),
        {});
    ASSERT_TRUE(WaitFor([&] { return PortTaken(m_inst.ApachePort()); }, 10s));
    ASSERT_TRUE(WaitFor([&] { return PortTaken(m_inst.MysqlPort()); }, 10s));

    StartHeadless();
    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.out, "apache: Stopped\nmysql: Stopped\n") << status.err << MonitorOutput();
    // Started, neither is taken over: the ports are someone else's.
    const Outcome start = Cli({"--start", "all"});
    EXPECT_EQ(start.code, 1) << start.out << start.err;
    EXPECT_EQ(start.out, "apache: Stopped\nmysql: Stopped\n") << start.err;
    EXPECT_TRUE(
        Contains(start.err, "in use by python3 (pid " + std::to_string(fakeApache.Pid()) + ")"))
        << start.err;
    const Outcome stop = Cli({"--stop", "all"});
    EXPECT_EQ(stop.code, 0) << stop.err;
    EXPECT_EQ(stop.out, "apache: Stopped\nmysql: Stopped\n");
    EXPECT_FALSE(Contains(MonitorOutput(), "Running")) << MonitorOutput();
    EXPECT_EQ(TempDir::Read(log), "") << "the fake server was sent something";
    EXPECT_EQ(fakeMariadb.Wait(0ms), std::nullopt) << "the look-alike was ended";
}

TEST_F(CommandLine, TheWindowedMonitorAnswersTheSameAndStopsOnSigterm) {
    auto env = Env();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    ChildProcess window({Program()}, env, m_scratch.File("window.err"));
    const std::string socket = m_runtime.File("Halvex5-" + std::to_string(::getuid()) + ".socket");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, 30s))
        << TempDir::Read(m_scratch.File("window.err"));

    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, "apache: Stopped\nmysql: Stopped\n");
    const Outcome start = Cli({"--start", "apache"});
    EXPECT_EQ(start.code, 0) << start.out << start.err;
    EXPECT_EQ(Page("/answer.php", "42").body, "42");

    // A signal ends the windowed monitor through the same shutdown: Apache is stopped.
    window.Kill(SIGTERM);
    const auto code = window.Wait(30s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 15s));
    EXPECT_FALSE(fs::exists(socket)) << "the socket goes with the monitor";
}

TEST_F(CommandLine, AMonitorWhoseSocketFileWasRemovedListensAgain) {
    StartHeadless();
    const std::string socket = m_runtime.File("Halvex5-" + std::to_string(::getuid()) + ".socket");
    ASSERT_TRUE(fs::remove(socket));
    // The monitor looks every few seconds and listens afresh.
    EXPECT_TRUE(WaitFor([&] { return fs::exists(socket); }, 15s));
    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_FALSE(m_monitor->Wait(0ms).has_value());

    // The terminal it ran in goes away: a hang-up ends it through the shutdown as well.
    m_monitor->Kill(SIGHUP);
    EXPECT_EQ(m_monitor->Wait(30s).value_or(-1), 0);
    EXPECT_TRUE(Contains(MonitorOutput(), "SIGHUP received; stopping the servers"))
        << MonitorOutput();
}

TEST_F(CommandLine, AMonitorThatCannotListenIsTakenOverAndTheNewOneIsReached) {
    // Something that is no socket sits where the socket goes: listening fails.
    const std::string socket = m_runtime.File("Halvex5-" + std::to_string(::getuid()) + ".socket");
    fs::create_directories(socket + "/in the way");
    StartHeadless();
    EXPECT_TRUE(Contains(MonitorOutput(), "cannot listen on")) << MonitorOutput();
    EXPECT_EQ(Cli({"--status"}).code, 3);

    // A second start cannot reach it: after a few seconds it takes over (and listens as soon
    // as the way is free).
    const std::string secondOut = m_scratch.File("second.out");
    ChildProcess second(
        {"/bin/sh", "-c", "exec \"$0\" --headless >\"$1\" 2>&1", Program(), secondOut}, Env());
    ASSERT_TRUE(WaitFor([&] { return Contains(TempDir::Read(secondOut), "taking over"); }, 20s))
        << TempDir::Read(secondOut);
    fs::remove_all(socket);
    EXPECT_TRUE(WaitFor([&] { return Cli({"--status"}).code == 0; }, 15s));
    // The first one leaves the socket to the new monitor instead of taking it back.
    EXPECT_TRUE(
        WaitFor([&] { return Contains(MonitorOutput(), "another monitor took over"); }, 10s))
        << MonitorOutput();
    EXPECT_FALSE(Contains(MonitorOutput(), "listening on")) << MonitorOutput();
    EXPECT_EQ(Cli({"--status"}).code, 0);
}

TEST_F(CommandLine, AMissingConfigurationFileEndsTheHeadlessMonitorWithAnError) {
    fs::remove(m_inst.Path("Server/Apache/conf/virtual/hosts.conf"));
    const Outcome run = RunToEnd({Program(), "--headless"}, Env(), m_scratch, 60s);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Contains(run.out, "error: ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "monitor stopped")) << run.out;
    EXPECT_TRUE(ServerProcesses().empty()) << "no server starts";
}

// What needs no install directory: the options themselves, and no monitor at all.
TEST(CommandLineAlone, HelpVersionUnknownOptionsAndNoMonitor) {
    TempDir runtime("halvex-cli-rt");
    TempDir scratch("halvex-cli");
    ::chmod(runtime.Path().c_str(), 0700);
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.File("")};
    const std::string bin = HALVEX_MONITOR_BIN;

    const Outcome help = RunToEnd({bin, "--help"}, env, scratch);
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(Contains(help.out, "Usage: Halvex5")) << help.out;
    const Outcome version = RunToEnd({bin, "--version"}, env, scratch);
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(Contains(version.out, "200601230")) << version.out;

    struct Bad {
        std::vector<std::string> args;
        std::string message;
    } bad[] = {{{"--bogus"}, "unknown option '--bogus'"},
               {{"--start"}, "needs the servers"},
               {{"--stop", "nginx"}, "unknown server 'nginx'"},
               {{"--status", "--headless"}, "cannot be used together"}};
    for (const Bad& b : bad) {
        std::vector<std::string> argv = {bin};
        argv.insert(argv.end(), b.args.begin(), b.args.end());
        const Outcome r = RunToEnd(argv, env, scratch);
        EXPECT_EQ(r.code, 2) << b.message;
        EXPECT_TRUE(Contains(r.err, b.message)) << r.err;
        EXPECT_TRUE(Contains(r.err, "Try 'Halvex5 --help'")) << r.err;
        EXPECT_TRUE(r.out.empty());
    }

    for (const char* mode : {"--status", "--stop", "--restart"}) {
        std::vector<std::string> argv = {bin, mode};
        if (std::string(mode) != "--status")
            argv.push_back("all");
        const Outcome r = RunToEnd(argv, env, scratch, 30s);
        EXPECT_EQ(r.code, 3) << mode << r.err;
        EXPECT_TRUE(Contains(r.err, "no monitor runs for this user")) << r.err;
    }
}

// Without XDG_RUNTIME_DIR the program makes a private runtime folder under the user's home
// (where no other user can make it first) and says nothing about it; every call uses the
// same one and nothing is left in the temporary folder. A folder in a wrong state is
// refused with the reason, and nothing is put where a link points.
TEST(CommandLineAlone, NoRuntimeFolderWarningWithoutXdgRuntimeDir) {
    TempDir tmp("halvex-cli-tmp");
    TempDir home("halvex-cli-home");
    TempDir scratch("halvex-cli");
    const std::string bin = HALVEX_MONITOR_BIN;
    const std::string tmpdir = tmp.Path().substr(0, tmp.Path().size() - 1);
    const std::string homeDir = home.Path().substr(0, home.Path().size() - 1);
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=", "XDG_STATE_HOME=", "TMPDIR=" + tmpdir,
                                          "HOME=" + homeDir};
    struct stat session {};
    if (::lstat(("/run/user/" + std::to_string(::getuid())).c_str(), &session) == 0)
        GTEST_SKIP() << "the session's runtime folder exists and is used";
    for (int call = 0; call < 3; ++call) {
        const Outcome r = RunToEnd({bin, "--status"}, env, scratch, 30s);
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_FALSE(Contains(r.err, "XDG_RUNTIME_DIR")) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(tmp.Path())) << "nothing is left in the temporary folder";
    const std::string program = homeDir + "/.local/state/halvex5";
    const std::string folder = program + "/runtime";
    for (const std::string& f : {program, folder}) {
        struct stat st {};
        ASSERT_EQ(::lstat(f.c_str(), &st), 0) << f;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(program))
        ++entries;
    EXPECT_EQ(entries, 1u) << "one folder for every call";

    // XDG_STATE_HOME, when set, is the place.
    TempDir state("halvex-cli-state");
    std::vector<std::string> stateEnv = env;
    stateEnv.push_back("XDG_STATE_HOME=" + state.Path().substr(0, state.Path().size() - 1));
    EXPECT_EQ(RunToEnd({bin, "--status"}, stateEnv, scratch, 30s).code, 3);
    EXPECT_TRUE(fs::is_directory(state.File("halvex5/runtime")));

    // Wrong states: open to others, a link, another user's. Each is refused and left alone.
    TempDir elsewhere("halvex-cli-elsewhere");
    struct Wrong {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    std::vector<Wrong> wrongs = {
        {"open to others",
         [&] {
             fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec,
                             fs::perm_options::add);
         },
         "has mode 0705, not 0700"},
        {"a link",
         [&] {
             fs::remove_all(folder);
             fs::create_directory_symlink(elsewhere.Path(), folder);
         },
         "is not a folder but a link"},
    };
    if (::geteuid() == 0) {
        wrongs.push_back({"another user's",
                          [&] {
                              fs::remove_all(folder);
                              fs::create_directory(folder);
                              fs::permissions(folder, fs::perms::owner_all,
                                              fs::perm_options::replace);
                              ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
                          },
                          "belongs to another user (uid 65534)"});
    }
    for (const Wrong& w : wrongs) {
        SCOPED_TRACE(w.name);
        w.make();
        const Outcome r = RunToEnd({bin, "--status"}, env, scratch, 30s);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, "no private runtime folder")) << r.err;
        EXPECT_TRUE(Contains(r.err, w.reason)) << r.err;
        EXPECT_TRUE(fs::is_empty(elsewhere.Path())) << "nothing is put where a link points";
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
}

} // namespace
} // namespace hvx

// Halvex5's command line and its monitor without windows, as real processes on a fresh
// install directory with the real Apache, PHP and MariaDB.
#include "core/config/InstallLayout.h"
#include "core/headless/MonitorChannelName.h"

#include "ChildProcess.h"
#include "FakeMysqlServer.h"
#include "FakeServer.h"
#include "HeldPort.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "WaitFor.h"
#include "servers_HttpGet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// One request line to a monitor's socket and the reply line; "(closed)" when the monitor
// closed the connection first, "(no reply)" after `timeout`.
std::string AskSocket(const std::string& socketPath, const std::string& request,
                      std::chrono::milliseconds timeout = 10s) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return "(cannot connect)";
    }
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the monitor may close a connection before it has read everything
        sent += std::size_t(n);
    }
    std::string reply;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (reply.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
            ::close(fd);
            return "(no reply)";
        }
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(fd);
            return reply.empty() ? "(closed)" : reply;
        }
        reply.append(buf, std::size_t(n));
    }
    ::close(fd);
    return reply.substr(0, reply.find('\n'));
}

std::string ExeOf(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
}

// The monitor runs as Halvex5-monitor, which Halvex5 hands the monitor's modes to.
bool IsMonitorProcess(pid_t pid) {
    const std::string name = fs::path(ExeOf(pid)).filename().string();
    return name == "Halvex5" || name == "Halvex5-monitor";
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

    void WriteIni(const std::string& autoStart,
                  const std::string& updateUrl = "http://127.0.0.1:9") {
        std::ofstream(IniPath(m_inst.Dir()))
            << "[Halvex]\nLANG=LANG_EN\nVERSION=200601230\nAUTO_TRAY=N\n"
            << "AUTO_START_APACHE=" << autoStart << "\nAUTO_START_MYSQL=" << autoStart
            << "\nAUTO_START_UPDATE=N\n"
            << "UPDATE_URL=" << updateUrl << "\nHALVEXNET_URL=http://127.0.0.1:9\n"
            << "DNIP_URL=http://127.0.0.1:9\n"
            << "[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n[DDNS]\nDDNS_AUTO_UPDATE=N\n";
    }

    std::vector<std::string> Env() const {
        return {"XDG_RUNTIME_DIR=" + m_runtime.Path().substr(0, m_runtime.Path().size() - 1),
                "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8", "QT_QPA_PLATFORM="};
    }

    std::string Program() const { return m_inst.Path("Halvex5"); }

    // The monitor's channel files of this install directory in the runtime folder.
    std::string ChannelFile(const TempInstallDir& inst, const std::string& ext) const {
        std::string dir = inst.Dir();
        return m_runtime.File(MonitorChannelName(::getuid(), dir) + ext);
    }
    std::string Socket() const { return ChannelFile(m_inst, ".socket"); }

    // What --status prints: both servers, then the monitor that answered.
    std::string StatusText(const std::string& apache, const std::string& mysql,
                           const std::string& mode = "without windows") const {
        return "apache: " + apache + "\nmysql: " + mysql + "\nmonitor: " + m_inst.Dir() + " (pid " +
               std::to_string(MonitorPid()) + ", " + mode + ")\n";
    }
    // The pid of the monitor that answers for this install directory, from its lock.
    int MonitorPid() const {
        std::ifstream lock(ChannelFile(m_inst, ".lock"));
        int pid = 0;
        lock >> pid;
        return pid;
    }
    std::string MonitorOutput() const { return TempDir::Read(m_scratch.File("monitor.out")); }

    void StartHeadless() {
        // A monitor started before wrote here too: wait for the new one's lines.
        fs::remove(m_scratch.File("monitor.out"));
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
            if (!IsMonitorProcess(pid))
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
    EXPECT_EQ(status.out, apacheLine + "\n" + mysqlLine + "\nmonitor: " + m_inst.Dir() + " (pid " +
                              std::to_string(m_monitor->Pid()) + ", without windows)\n");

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

// The program as a user runs it: a folder put into htdocs/ is answered at its own name by
// the monitor's Apache, "--sites" lists it (no monitor needed for that), and a folder that
// can be no site is named once in the monitor's log and on the command line.
TEST_F(CommandLine, AFolderOfHtdocsIsASiteOfTheRunningMonitorAndSitesListsIt) {
    const std::string port = std::to_string(m_inst.ApachePort());
    const std::string htdocs = m_inst.Path("htdocs/");
    fs::create_directories(htdocs + "bad name");
    const Outcome alone = Cli({"--sites"});
    EXPECT_EQ(alone.code, 0) << alone.err;
    EXPECT_TRUE(Contains(alone.out, "halvex  http://halvex.localhost:" + port + "/  " +
                                        fs::canonical(htdocs + "halvex").string() + "\n"))
        << alone.out;
    EXPECT_TRUE(Contains(alone.err, "'bad name'")) << alone.err;
    EXPECT_FALSE(fs::exists(Socket())) << "--sites started a monitor";

    StartHeadless();
    ASSERT_EQ(Cli({"--start", "apache"}).code, 0) << MonitorOutput();
    fs::create_directories(htdocs + "shop/public");
    std::ofstream(htdocs + "shop/public/index.html") << "shop page";
    fs::permissions(htdocs + "shop", fs::perms::all, fs::perm_options::add);
    fs::permissions(htdocs + "shop/public", fs::perms::all, fs::perm_options::add);
    test::HttpReply reply;
    EXPECT_TRUE(WaitFor(
        [&] {
            reply = test::HttpGet(m_inst.ApachePort(), "/", 3000, "shop.localhost");
            return reply.body == "shop page";
        },
        20s))
        << reply.status << " " << reply.body << MonitorOutput();
    EXPECT_EQ(test::HttpGet(m_inst.ApachePort(), "/", 3000).body,
              TempDir::Read(htdocs + "index.html"));

    const Outcome listed = Cli({"--sites"});
    EXPECT_EQ(listed.code, 0);
    EXPECT_TRUE(Contains(listed.out, "shop  http://shop.localhost:" + port + "/  " +
                                         fs::canonical(htdocs + "shop/public").string() + "\n"))
        << listed.out;
    const std::string log = MonitorOutput();
    EXPECT_TRUE(Contains(log, "Apache reloaded")) << log;
    const auto first = log.find("'bad name'");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("'bad name'", first + 1), std::string::npos) << log;
}

// An Apache left running (by an earlier monitor, or by hand) while folders were made: the
// monitor that takes it over brings it the sites of now.
TEST_F(CommandLine, AnApacheLeftRunningIsGivenTheSitesOfNow) {
    ChildProcess earlier({m_inst.Path("Server/Apache/Apache"), "-k", "start"}, Env());
    ASSERT_TRUE(earlier.Started());
    ASSERT_EQ(Page("/answer.php", "42").body, "42");
    const std::string folder = m_inst.Path("htdocs/early");
    fs::create_directories(folder);
    std::ofstream(folder + "/index.html") << "early page";
    fs::permissions(folder, fs::perms::all, fs::perm_options::add);
    ASSERT_NE(test::HttpGet(m_inst.ApachePort(), "/", 3000, "early.localhost").body, "early page");

    StartHeadless();
    test::HttpReply reply;
    EXPECT_TRUE(WaitFor(
        [&] {
            reply = test::HttpGet(m_inst.ApachePort(), "/", 3000, "early.localhost");
            return reply.body == "early page";
        },
        20s))
        << reply.status << " " << reply.body << MonitorOutput();
    EXPECT_TRUE(Contains(MonitorOutput(), "Apache reloaded")) << MonitorOutput();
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

// "--watch" prints the monitor's lines as they happen: the states, each start, a server
// killed from outside, until the monitor ends.
TEST_F(CommandLine, WatchPrintsEachChangeUntilTheMonitorEnds) {
    EXPECT_EQ(Cli({"--watch"}).code, 3) << "no monitor: nothing to watch";
    StartHeadless();
    const std::string watchOut = m_scratch.File("watch.out");
    ChildProcess watch({"/bin/sh", "-c", "exec \"$0\" --watch >\"$1\" 2>&1", Program(), watchOut},
                       Env());
    ASSERT_TRUE(watch.Started());
    auto watched = [&] { return TempDir::Read(watchOut); };
    ASSERT_TRUE(WaitFor([&] { return Contains(watched(), "mysql: Stopped\n"); }, 30s)) << watched();
    EXPECT_EQ(watched(), "apache: Stopped\nmysql: Stopped\n");

    const std::string apacheLine =
        "apache: Running on http://127.0.0.1:" + std::to_string(m_inst.ApachePort()) + "/\n";
    const std::string mysqlLine =
        "mysql: Running on 127.0.0.1:" + std::to_string(m_inst.MysqlPort()) + "\n";
    ASSERT_EQ(Cli({"--start", "all"}).code, 0) << MonitorOutput();
    ASSERT_TRUE(WaitFor(
        [&] { return Contains(watched(), apacheLine) && Contains(watched(), mysqlLine); }, 30s))
        << watched();

    // MariaDB killed outright: the watcher hears of it without anyone asking.
    pid_t mariadb = 0;
    for (pid_t pid : ServerProcesses()) {
        if (fs::path(ExeOf(pid)).filename().string().rfind("mariadbd", 0) == 0)
            mariadb = pid;
    }
    ASSERT_GT(mariadb, 0) << DescribeServerProcesses();
    const std::size_t before = watched().size();
    ASSERT_EQ(::kill(mariadb, SIGKILL), 0);
    EXPECT_TRUE(
        WaitFor([&] { return Contains(watched().substr(before), "mysql: Stopped\n"); }, 30s))
        << watched();
    // Every line the watcher printed, the monitor printed too.
    std::istringstream lines(watched());
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(Contains(MonitorOutput(), line + "\n")) << line << "\n" << MonitorOutput();

    m_monitor->Kill(SIGTERM);
    ASSERT_TRUE(m_monitor->Wait(60s).has_value());
    const auto code = watch.Wait(30s);
    ASSERT_TRUE(code.has_value()) << "the watcher ends with the monitor";
    EXPECT_EQ(*code, 3);
    EXPECT_TRUE(Contains(watched(), "the monitor has ended")) << watched();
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
    const std::string socket = Socket();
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
        if (IsMonitorProcess(pid))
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
    std::ofstream(ChannelFile(m_inst, ".lock")) << holder.Pid() << "\nsleep\n" << host << "\n";
    StartHeadless();
    EXPECT_TRUE(Contains(MonitorOutput(), "does not answer; taking over")) << MonitorOutput();
    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, StatusText("Stopped", "Stopped"));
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
    test::HeldPort held(m_inst.ApachePort());
    ASSERT_TRUE(held.Ok());

    const Outcome start = Cli({"--start", "apache"});
    held.Release();
    EXPECT_EQ(start.code, 1) << start.out << start.err;
    EXPECT_EQ(start.out, "apache: Stopped\n");
    EXPECT_TRUE(Contains(start.err, "apache: did not start: ")) << start.err;
    EXPECT_TRUE(Contains(start.err, "(pid " + std::to_string(::getpid()) + ")")) << start.err;
    EXPECT_TRUE(Contains(MonitorOutput(), "warning: ")) << MonitorOutput();
}

// A start refused for a taken port leaves a failure that --status names by its kind, a
// fixed word, beside its reason, in a line of its own before the monitor's; once Apache
// runs, the line is gone.
TEST_F(CommandLine, StatusNamesTheKindOfAFailureUntilTheServerRuns) {
    StartHeadless();
    test::HeldPort held(m_inst.ApachePort());
    ASSERT_TRUE(held.Ok());
    EXPECT_EQ(Cli({"--start", "apache"}).code, 1);
    held.Release();

    const Outcome failed = Cli({"--status"});
    EXPECT_EQ(failed.code, 0) << failed.err;
    const std::string pid = "(pid " + std::to_string(::getpid()) + ")";
    const std::string::size_type line = failed.out.find("\napache failure: port-taken: ");
    ASSERT_NE(line, std::string::npos) << failed.out;
    const std::string failureLine =
        failed.out.substr(line + 1, failed.out.find('\n', line + 1) - line - 1);
    EXPECT_TRUE(Contains(failureLine, pid)) << failureLine;
    EXPECT_EQ(failed.out.rfind("apache: Stopped\nmysql: Stopped\n", 0), 0u) << failed.out;
    EXPECT_TRUE(Contains(failed.out, failureLine + "\nmonitor: ")) << failed.out;

    ASSERT_EQ(Cli({"--start", "apache"}).code, 0);
    const Outcome running = Cli({"--status"});
    EXPECT_FALSE(Contains(running.out, "failure")) << running.out;
    EXPECT_TRUE(Contains(running.out, "apache: Running on ")) << running.out;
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
    EXPECT_EQ(status.out, StatusText("Stopped", "Stopped")) << status.err << MonitorOutput();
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
    const std::string socket = Socket();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, 30s))
        << TempDir::Read(m_scratch.File("window.err"));

    const Outcome status = Cli({"--status"});
    EXPECT_EQ(status.code, 0) << status.err;
    EXPECT_EQ(status.out, StatusText("Stopped", "Stopped", "with its window"));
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
    const std::string socket = Socket();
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
    const std::string socket = Socket();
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

// Each install directory has its own monitor: a command line reaches the monitor of the
// directory it was started from, never another one of the same user.
TEST_F(CommandLine, TwoInstallDirectoriesHaveAMonitorEach) {
    TempInstallDir other;
    ASSERT_TRUE(other.Ok()) << other.Error();
    std::ofstream(IniPath(other.Dir()))
        << "[Halvex]\nLANG=LANG_EN\nAUTO_START_APACHE=N\nAUTO_START_MYSQL=N\n"
        << "AUTO_START_UPDATE=N\nUPDATE_URL=http://127.0.0.1:9\n"
        << "HALVEXNET_URL=http://127.0.0.1:9\nDNIP_URL=http://127.0.0.1:9\n"
        << "[MYSQL]\nMYSQL_ROOT_PASS=tamborel\n";
    StartHeadless();
    const std::string otherProgram = other.Path("Halvex5");

    // B has no monitor yet: A's does not answer for it.
    const Outcome none = RunToEnd({otherProgram, "--status"}, Env(), m_scratch, 30s);
    EXPECT_EQ(none.code, 3) << none.out << none.err;
    const Outcome noStop = RunToEnd({otherProgram, "--stop", "apache"}, Env(), m_scratch, 30s);
    EXPECT_EQ(noStop.code, 3) << noStop.out << noStop.err;

    // A start from B starts B's own monitor and B's Apache on B's port.
    ASSERT_EQ(Cli({"--start", "apache"}).code, 0);
    const Outcome startB = RunToEnd({otherProgram, "--start", "apache"}, Env(), m_scratch);
    EXPECT_EQ(startB.code, 0) << startB.out << startB.err;
    EXPECT_TRUE(Contains(startB.out, "Started a monitor without windows")) << startB.out;
    EXPECT_TRUE(Contains(startB.out, "apache: Running on http://127.0.0.1:" +
                                         std::to_string(other.ApachePort()) + "/"))
        << startB.out;
    const Outcome statusB = RunToEnd({otherProgram, "--status"}, Env(), m_scratch, 30s);
    EXPECT_TRUE(Contains(statusB.out, "monitor: " + other.Dir())) << statusB.out;

    // Stopping B's Apache leaves A's running.
    const Outcome stopB = RunToEnd({otherProgram, "--stop", "all"}, Env(), m_scratch);
    EXPECT_EQ(stopB.code, 0) << stopB.out << stopB.err;
    const Outcome statusA = Cli({"--status"});
    EXPECT_TRUE(Contains(statusA.out, "apache: Running on http://127.0.0.1:" +
                                          std::to_string(m_inst.ApachePort()) + "/"))
        << statusA.out;
    EXPECT_TRUE(Contains(statusA.out, "monitor: " + m_inst.Dir())) << statusA.out;
    EXPECT_EQ(Page("/answer.php", "42").body, "42");

    // B's monitor ends on SIGTERM like any other.
    const int pidB = [&] {
        std::ifstream lock(ChannelFile(other, ".lock"));
        int pid = 0;
        lock >> pid;
        return pid;
    }();
    ASSERT_GT(pidB, 0);
    ASSERT_NE(pidB, m_monitor->Pid());
    ::kill(pidB, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ::kill(pidB, 0) != 0; }, 30s));
}

// The start-up's auto-start fires 3 s after the monitor starts; a server stopped before
// that, or started by the command line alone, must stay as it was asked to be.
TEST_F(CommandLine, AStopIsNotUndoneByTheAutoStart) {
    WriteIni("Y");
    StartHeadless();
    const Outcome stop = Cli({"--stop", "all"});
    EXPECT_EQ(stop.code, 0) << stop.out << stop.err;
    std::this_thread::sleep_for(5s); // past the auto-start
    EXPECT_EQ(Cli({"--status"}).out, StatusText("Stopped", "Stopped"));
    EXPECT_TRUE(ServerProcesses().empty()) << DescribeServerProcesses();
}

TEST_F(CommandLine, AStartOfMariaDbWithoutAMonitorStartsOnlyMariaDb) {
    WriteIni("Y"); // the settings would start both
    const Outcome start = Cli({"--start", "mysql"});
    EXPECT_EQ(start.code, 0) << start.out << start.err;
    std::this_thread::sleep_for(5s); // past the auto-start of the monitor it launched
    const Outcome status = Cli({"--status"});
    EXPECT_TRUE(Contains(status.out, "apache: Stopped\n")) << status.out;
    EXPECT_TRUE(Contains(status.out, "mysql: Running")) << status.out;
    EXPECT_EQ(Cli({"--stop", "all"}).code, 0);
    const int pid = MonitorPid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ::kill(pid, 0) != 0; }, 30s));
}

TEST_F(CommandLine, AStopOfTakenOverServersIsNotUndoneEither) {
    StartHeadless();
    ASSERT_EQ(Cli({"--start", "all"}).code, 0);
    m_monitor->Kill(SIGKILL); // the servers stay behind
    ASSERT_TRUE(m_monitor->Wait(10s).has_value());
    WriteIni("Y");
    StartHeadless(); // takes them over
    const Outcome stop = Cli({"--stop", "all"});
    EXPECT_EQ(stop.code, 0) << stop.out << stop.err;
    std::this_thread::sleep_for(5s);
    EXPECT_EQ(Cli({"--status"}).out, StatusText("Stopped", "Stopped"));
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 10s))
        << DescribeServerProcesses();
}

// A monitor ends after its servers: one that refuses its stop (a stored password that
// MariaDB no longer takes) is ended by signal, cleanly, before the monitor is gone.
TEST_F(CommandLine, TheEndStopsAServerThatRefusesItsStop) {
    StartHeadless();
    ASSERT_EQ(Cli({"--start", "all"}).code, 0);
    std::string ini = TempDir::Read(IniPath(m_inst.Dir()));
    ini.replace(ini.find("MYSQL_ROOT_PASS=tamborel"), 24, "MYSQL_ROOT_PASS=not it");
    std::ofstream(IniPath(m_inst.Dir()), std::ios::trunc) << ini;
    const std::size_t logBefore = MariaDbLog().size();

    m_monitor->Kill(SIGTERM);
    const auto code = m_monitor->Wait(90s);
    ASSERT_TRUE(code.has_value()) << "the end is bounded";
    EXPECT_TRUE(Contains(MonitorOutput(), "mysql (pid ")) << MonitorOutput();
    EXPECT_TRUE(Contains(MonitorOutput(), "sending it SIGTERM")) << MonitorOutput();
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 5s))
        << "no server outlives the monitor: " << DescribeServerProcesses();
    EXPECT_TRUE(Contains(MariaDbLog().substr(logBefore), "Shutdown complete"))
        << MariaDbLog().substr(logBefore);
}

// The channel holds a request line of a few KB at most: a peer that sends without end is
// cut off, and the monitor answers the next one.
TEST_F(CommandLine, ARequestWithoutAnEndIsCutOff) {
    StartHeadless();
    const std::string flood(8 * 1024 * 1024, 'x');
    const std::string reply = AskSocket(Socket(), flood, 20s);
    EXPECT_TRUE(reply == "error request too long" || reply == "(closed)") << reply;
    EXPECT_TRUE(Contains(MonitorOutput(), "had no end within")) << MonitorOutput();
    EXPECT_EQ(AskSocket(Socket(), "bogus\n"), "error unknown request");
    EXPECT_EQ(Cli({"--status"}).code, 0);
    // The monitor did not keep what it was sent.
    std::ifstream status("/proc/" + std::to_string(m_monitor->Pid()) + "/status");
    std::string line;
    long rssKb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            rssKb = std::stol(line.substr(6));
    EXPECT_LT(rssKb, 100 * 1024) << "the monitor's memory after an 8 MB request";
}

// A language change starts the monitor again in the new language; the servers keep
// running and the new monitor takes them over.
TEST_F(CommandLine, ALanguageChangeKeepsTheServersRunning) {
    StartHeadless();
    ASSERT_EQ(Cli({"--start", "all"}).code, 0);
    const auto serversBefore = ServerProcesses();
    ASSERT_FALSE(serversBefore.empty());

    EXPECT_EQ(AskSocket(Socket(), "201\n"), "ok"); // English, as the tray menu sends it
    const auto code = m_monitor->Wait(60s);
    ASSERT_TRUE(code.has_value()) << "the old monitor ends";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(Contains(TempDir::Read(IniPath(m_inst.Dir())), "LANG=LANG_EN"));
    // Every server process is still there (Apache may have added a worker meanwhile).
    const auto serversAfter = ServerProcesses();
    for (pid_t pid : serversBefore)
        EXPECT_NE(std::find(serversAfter.begin(), serversAfter.end(), pid), serversAfter.end())
            << "server process " << pid << " was stopped; left: " << DescribeServerProcesses();

    Outcome status;
    EXPECT_TRUE(WaitFor(
        [&] {
            status = Cli({"--status"});
            return status.code == 0 && Contains(status.out, "apache: Running") &&
                   Contains(status.out, "mysql: Running");
        },
        30s))
        << status.out << status.err << MonitorOutput();
    EXPECT_NE(MonitorPid(), m_monitor->Pid()) << "a new monitor answers";
    EXPECT_EQ(Page("/db.php", "answer 42").body, "answer 42");

    EXPECT_EQ(Cli({"--stop", "all"}).code, 0);
    const int pid = MonitorPid();
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return ::kill(pid, 0) != 0; }, 30s));
}

// A command line's start that fails against the windowed monitor comes back to the
// command line with its reason and opens no box on the desktop; the monitor lives on.
TEST_F(CommandLine, StartFailuresOfTheCommandLineComeBackFromTheWindowedMonitor) {
    auto env = Env();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    ChildProcess window({Program()}, env, m_scratch.File("window.err"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Socket()); }, 30s))
        << TempDir::Read(m_scratch.File("window.err"));
    test::HeldPort held(m_inst.ApachePort());
    ASSERT_TRUE(held.Ok());

    for (int i = 0; i < 5; ++i) {
        const Outcome start = Cli({"--start", "apache"});
        EXPECT_EQ(start.code, 1) << start.out << start.err;
        EXPECT_TRUE(Contains(start.err, "apache: did not start: ")) << start.err;
        EXPECT_TRUE(Contains(start.err, "(pid " + std::to_string(::getpid()) + ")")) << start.err;
        EXPECT_FALSE(Contains(start.err, "monitor's window")) << start.err;
    }
    held.Release();
    EXPECT_FALSE(window.Wait(0ms).has_value()) << "the monitor lives";
    const Outcome start = Cli({"--start", "apache"});
    EXPECT_EQ(start.code, 0) << start.out << start.err;
    window.Kill(SIGTERM);
    EXPECT_TRUE(window.Wait(30s).has_value());
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 15s));
}

// --update asks the update server of Halvex5.ini; --update --yes hands over to the updater
// as a click on the notice does: the monitor ends (its servers stop) and the updater runs.
TEST_F(CommandLine, UpdateTellsTheReleaseAndYesHandsOverToTheUpdater) {
    test::FakeServer server;
    ASSERT_TRUE(server.Ready());
    WriteIni("N", server.Base());
    server.Serve("v5/version.ini", "VERSION=200601230\n");
    const Outcome same = Cli({"--update"});
    EXPECT_EQ(same.code, 0) << same.out << same.err;
    EXPECT_TRUE(Contains(same.out, "up to date: release 200601230")) << same.out;

    server.Serve("v5/version.ini", "VERSION=200701010\n");
    const Outcome newer = Cli({"--update"});
    EXPECT_EQ(newer.code, 1) << newer.out << newer.err;
    EXPECT_TRUE(Contains(newer.out, "a new release exists: 200701010")) << newer.out;
    EXPECT_TRUE(Contains(newer.out, "'Halvex5 --update --yes'")) << newer.out;

    // The updater stands in as a script that notes its start.
    const std::string marker = m_scratch.File("updater-ran");
    std::ofstream(m_inst.Path("HVX_Update"), std::ios::trunc)
        << "#!/bin/sh\necho started > '" << marker << "'\n";
    ::chmod(m_inst.Path("HVX_Update").c_str(), 0755);
    StartHeadless();
    ASSERT_EQ(Cli({"--start", "apache"}).code, 0);
    const Outcome yes = Cli({"--update", "--yes"});
    EXPECT_EQ(yes.code, 0) << yes.out << yes.err;
    EXPECT_TRUE(Contains(yes.out, "the monitor ends")) << yes.out;
    const auto code = m_monitor->Wait(60s);
    ASSERT_TRUE(code.has_value()) << "the monitor ends for the updater";
    EXPECT_TRUE(WaitFor([&] { return fs::exists(marker); }, 10s)) << MonitorOutput();
    EXPECT_TRUE(WaitFor([&] { return ServerProcesses().empty(); }, 15s))
        << DescribeServerProcesses();

    // Without a monitor the updater is started directly; a closed server is exit 4.
    fs::remove(marker);
    EXPECT_EQ(Cli({"--update", "--yes"}).code, 0);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(marker); }, 10s));
    WriteIni("N", "http://127.0.0.1:9");
    const Outcome closed = Cli({"--update"});
    EXPECT_EQ(closed.code, 4) << closed.out << closed.err;
    EXPECT_TRUE(Contains(closed.err, "could not be asked")) << closed.err;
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
        EXPECT_TRUE(Contains(r.err, "no monitor runs for this install directory")) << r.err;
    }
}

// The command line loads no window toolkit: of the libraries the loader brings in for
// Halvex5, none is Qt's. The monitor program beside it does load Qt.
TEST(CommandLineAlone, LoadsNoToolkitLibrary) {
    TempDir scratch("halvex-cli");
    const std::string bin = HALVEX_MONITOR_BIN;
    const Outcome light = RunToEnd({"/usr/bin/ldd", bin}, {}, scratch);
    EXPECT_EQ(light.code, 0) << light.err;
    EXPECT_TRUE(Contains(light.out, "libc.so")) << light.out;
    EXPECT_FALSE(Contains(light.out, "libQt6")) << light.out;
    const std::string monitor = fs::path(bin).parent_path() / "Halvex5-monitor";
    const Outcome full = RunToEnd({"/usr/bin/ldd", monitor}, {}, scratch);
    EXPECT_TRUE(Contains(full.out, "libQt6Widgets")) << full.out;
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

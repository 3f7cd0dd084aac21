// The server objects driving the real Apache, php-cgi and MariaDB of this machine through
// the stand-ins, each test in its own install directory (with blanks in its path) on
// free ports, polled by the real status poller.
#include "HeldPort.h"
#include "SkipReason.h"
#include "TempDir.h"
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include "core/common/ManualTimerHost.h"
#include "core/common/ShellQuote.h"
#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"
#include "core/servers/ServerStopWait.h"
#include "core/system/WindowsCodes.h"
#include "platform/posix/PosixHostNetwork.h"
#include "platform/posix/PosixProcesses.h"
#include "platform/posix/PosixServerPlatform.h"
#include "platform/posix/PosixServiceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace hvx;
using hvx::test::HttpGet;
using hvx::test::TempDir;
using hvx::test::TempInstallDir;
namespace fs = std::filesystem;

namespace {

// Counts the ends a server reports without being asked.
class RecordingOwner {
public:
    void Listen(CServerControl& server) {
        server.SetEndListener([this] { ++ends; });
    }
    std::size_t ends = 0;
};

class ServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(inst.Ok()) << inst.Error();
        CServerControl::StartStatusTimer(timers);
    }

    void TearDown() override {
        // Whatever a failed test left running ends here; the folder goes with `inst`.
        TempInstallDir::KillProcessesUsing(inst.Dir());
        processes.ReapChildren();
    }

    // Real time and the poller's time move together in steps of 50 ms.
    bool PollUntil(const std::function<bool()>& done, unsigned timeoutMs,
                   unsigned* elapsedMs = nullptr) {
        unsigned elapsed = 0;
        while (!done()) {
            if (elapsed >= timeoutMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            timers.Advance(50);
            elapsed += 50;
        }
        if (elapsedMs)
            *elapsedMs = elapsed;
        return true;
    }

    void StartAndWait(CServerControl& server) {
        ASSERT_EQ(server.Start(), 0u);
        EXPECT_EQ(server.GetState(), Starting);
        ASSERT_TRUE(PollUntil([&] { return server.GetState() != Starting; }, 5000));
        ASSERT_EQ(server.GetState(), Running);
    }

    // The mysqladmin processes of this install directory still running (a stop's client).
    std::vector<pid_t> ShutdownClients() const {
        std::vector<pid_t> found;
        for (pid_t pid : TempInstallDir::ProcessesUsing(inst.Dir())) {
            const std::string cmdline = TempDir::Read("/proc/" + std::to_string(pid) + "/cmdline");
            if (cmdline.find("shutdown") != std::string::npos)
                found.push_back(pid);
        }
        return found;
    }

    // Apache answers once it has bound its port; a few retries cover the gap after the
    // poller saw the process alive.
    test::HttpReply GetWhenUp(const std::string& path) {
        test::HttpReply reply;
        for (int i = 0; i < 50 && reply.status == 0; ++i) {
            reply = HttpGet(inst.ApachePort(), path);
            if (reply.status == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return reply;
    }

    TempInstallDir inst;
    PosixServerPlatform platform; // the system, wired as the program wires it
    PosixProcesses& processes = platform.Processes();
    PosixHostNetwork& network = platform.Network();
    ServerContext& context = platform.Context();
    ManualTimerHost timers;
};

TEST_F(ServersTest, ApacheServesStaticAndPhpPagesAndStops) {
    CApacheServer apache(context, inst.Dir());
    EXPECT_EQ(apache.GetPort(), inst.ApachePort());
    StartAndWait(apache);

    const auto home = GetWhenUp("/");
    EXPECT_EQ(home.status, 200);
    EXPECT_NE(home.body.find("Halvex 5"), std::string::npos);

    TempDir::WriteFile(inst.Path("htdocs/probe.php"),
                       "<?php echo PHP_SAPI, '|', php_ini_loaded_file(), '|', 6 * 7;");
    const auto php = HttpGet(inst.ApachePort(), "/probe.php");
    EXPECT_EQ(php.status, 200);
    EXPECT_EQ(php.body, "cgi-fcgi|" + inst.Path("Server/PHP4/PHP.INI") + "|42");

    EXPECT_EQ(apache.Stop(), 0u);
    EXPECT_EQ(apache.GetState(), Stopping);
    ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 5000));
    EXPECT_EQ(apache.GetProcessInfo().processId, 0);
    EXPECT_EQ(network.ProbePort(inst.ApachePort()), PortStatus::Free);
    // The shutdown command itself may still be on its way out.
    EXPECT_TRUE(
        PollUntil([&] { return TempInstallDir::ProcessesUsing(inst.Dir()).empty(); }, 5000));
}

// PHP runs as FastCGI: one php-cgi serves many pages; per-folder .user.ini works; a
// PHP.INI change applies when Apache restarts; a php-cgi that dies costs one request at
// most; and none is left once Apache has stopped.
TEST_F(ServersTest, PhpStaysRunningAsFastCgiAndEndsWithApache) {
    CApacheServer apache(context, inst.Dir());
    StartAndWait(apache);
    TempDir::WriteFile(inst.Path("htdocs/pid.php"),
                       "<?php echo getmypid(), '|', ini_get('memory_limit'), '|', PHP_SAPI;");
    auto pidOf = [&](const std::string& path) {
        const auto reply = GetWhenUp(path);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.body.substr(0, reply.body.find('|'));
    };
    const std::string first = pidOf("/pid.php");
    ASSERT_FALSE(first.empty());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pidOf("/pid.php"), first) << "the same php-cgi serves the next page";

    // .user.ini of a folder is read by PHP itself.
    fs::create_directories(inst.Path("htdocs/site"));
    TempDir::WriteFile(inst.Path("htdocs/site/.user.ini"), "memory_limit = 77M\n");
    TempDir::WriteFile(inst.Path("htdocs/site/limit.php"), "<?php echo ini_get('memory_limit');");
    EXPECT_EQ(GetWhenUp("/site/limit.php").body, "77M");

    // A php-cgi that dies (a crash, a kill) loses nothing beyond its own request.
    ::kill(std::stoi(first), SIGKILL);
    test::HttpReply after;
    EXPECT_TRUE(PollUntil(
        [&] {
            after = HttpGet(inst.ApachePort(), "/pid.php");
            return after.status == 200;
        },
        5000))
        << after.status << " " << after.body;
    EXPECT_NE(after.body.substr(0, after.body.find('|')), first);

    // PHP.INI is read when php-cgi starts: a change applies with Apache's restart.
    std::string ini = TempDir::Read(inst.Path("Server/PHP4/PHP.INI"));
    const auto at = ini.find("\nmemory_limit");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at + 1, ini.find('\n', at + 1) - at - 1, "memory_limit = 99M");
    TempDir::WriteFile(inst.Path("Server/PHP4/PHP.INI"), ini);
    EXPECT_EQ(apache.Stop(), 0u);
    ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 10000));
    auto phpCgi = [&] {
        int n = 0;
        for (pid_t pid : TempInstallDir::ProcessesUsing(inst.Dir())) {
            std::error_code ec;
            const auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
            n += exe.filename().string().rfind("php-cgi", 0) == 0;
        }
        return n;
    };
    EXPECT_TRUE(PollUntil([&] { return phpCgi() == 0; }, 10000)) << "php-cgi left behind";
    StartAndWait(apache);
    const auto restarted = GetWhenUp("/pid.php");
    EXPECT_NE(restarted.body.find("|99M|"), std::string::npos) << restarted.body;
    EXPECT_EQ(apache.Stop(), 0u);
    ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 10000));
    EXPECT_TRUE(PollUntil([&] { return phpCgi() == 0; }, 10000)) << "php-cgi left behind";
}

TEST_F(ServersTest, ApacheEndedFromOutsideIsReportedOnceUnlessARestartIsPending) {
    CApacheServer apache(context, inst.Dir());
    RecordingOwner owner;
    owner.Listen(apache);

    for (bool restartPending : {false, true}) {
        SCOPED_TRACE(restartPending ? "restart pending" : "no restart pending");
        owner.ends = 0;
        StartAndWait(apache);
        ASSERT_EQ(GetWhenUp("/").status, 200);
        apache.SetRestartPending(restartPending);
        const int pid = apache.GetProcessInfo().processId;
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 5000));
        // More polls bring no further message.
        timers.Advance(1400);
        EXPECT_EQ(owner.ends, restartPending ? 0u : 1u);
        apache.SetRestartPending(false);
        ASSERT_TRUE(PollUntil(
            [&] { return network.ProbePort(inst.ApachePort()) == PortStatus::Free; }, 3000));
    }
}

TEST_F(ServersTest, ApacheStartOnATakenPortReturnsOneAndLaunchesNothing) {
    test::HeldPort held(inst.ApachePort());
    ASSERT_TRUE(held.Ok());

    CApacheServer apache(context, inst.Dir());
    EXPECT_EQ(apache.Start(), 1u);
    EXPECT_EQ(apache.GetStartFailure().kind, ServerFailure::Kind::PortTaken);
    EXPECT_EQ(apache.GetStartFailure().port, inst.ApachePort());
    EXPECT_EQ(apache.GetProcessInfo().processId, 0);
    EXPECT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 1000));
    const PortOwner holder = network.FindPortOwner(inst.ApachePort());
    EXPECT_EQ(holder.processId, getpid());
}

TEST_F(ServersTest, ApacheWithBrokenConfigurationEndsStoppedWithoutStrayProcesses) {
    struct Case {
        const char* name;
        std::function<void(const std::string& conf)> breakIt;
        unsigned startResult;
        ServerFailure::Kind ended = ServerFailure::Kind::EndedAtStart; // when it was launched
    };
    // Without httpd.conf the port stays 80: a normal user may not listen there, and the
    // start says so at once; root gets the launch, and Apache's program refuses.
    const unsigned missingConfResult = geteuid() == 0 ? 0u : win::kErrorAccessDenied;
    std::vector<Case> cases = {
        {"missing httpd.conf", [](const std::string& conf) { std::filesystem::remove(conf); },
         missingConfResult},
        {"garbage Port line",
         [](const std::string& conf) {
             std::string text = TempDir::Read(conf);
             const auto at = text.find("\nPort ");
             text.replace(at + 1, text.find('\n', at + 1) - at - 1, "Port eighty");
             TempDir::WriteFile(conf, text);
         },
         0u},
        {"syntax error",
         [](const std::string& conf) {
             TempDir::WriteFile(conf, TempDir::Read(conf) + "\nNoSuchDirective on\n");
         },
         0u, ServerFailure::Kind::ConfigBroken},
    };
    if (geteuid() != 0) {
        // Root reads any file; for a normal user an unreadable file is as good as missing.
        cases.push_back({"unreadable httpd.conf",
                         [](const std::string& conf) { chmod(conf.c_str(), 0); },
                         win::kErrorAccessDenied});
    }
    const std::string conf = inst.Path("Server/Apache/conf/httpd.conf");
    const std::string original = TempDir::Read(conf);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(conf.c_str(), 0644);
        TempDir::WriteFile(conf, original);
        c.breakIt(conf);
        CApacheServer apache(context, inst.Dir());
        EXPECT_EQ(apache.Start(), c.startResult); // else the program starts and ends on its own
        ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 5000));
        if (c.startResult == 0) {
            // Launched, it ended at once: the object knows, and says why in Apache's words.
            EXPECT_TRUE(apache.EndedRightAfterStart());
            const ServerFailure failure = apache.EndedAtStartFailure();
            EXPECT_EQ(failure.kind, c.ended) << failure.detail;
            if (c.ended == ServerFailure::Kind::ConfigBroken) {
                EXPECT_NE(failure.detail.find("Syntax error on line"), std::string::npos)
                    << failure.detail;
                EXPECT_NE(failure.detail.find("NoSuchDirective"), std::string::npos)
                    << failure.detail;
            }
        } else {
            EXPECT_EQ(apache.GetStartFailure().kind, ServerFailure::Kind::NoRights);
        }
        EXPECT_TRUE(
            PollUntil([&] { return TempInstallDir::ProcessesUsing(inst.Dir()).empty(); }, 2000));
    }
    // Why it did not start is in Apache's log, where the user looks.
    const std::string log = TempDir::Read(inst.Path("Server/Apache/logs/error.log"));
    EXPECT_NE(log.find("holds no usable port number"), std::string::npos) << log;
    EXPECT_NE(log.find("NoSuchDirective"), std::string::npos) << log;
}

TEST_F(ServersTest, ServiceInstallFailsCleanlyWithoutAUserManager) {
    if (PosixServiceManager::HasUserManager())
        GTEST_SKIP() << test::kSkipUserManager
                     << "a systemd user manager runs here; installing would be real";
    const std::string config = inst.Path("xdg config");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    struct Case {
        const char* name;
        std::string commandLine;
    };
    const Case cases[] = {
        {"apache install", inst.Path("Server/Apache/Apache -k install -n HVX_APACHE")},
        {"apache uninstall", inst.Path("Server/Apache/Apache -k uninstall -n HVX_APACHE")},
        {"mysqld install", inst.Path("Server/MySQL/bin/mysqld-max-nt --install HVX_MYSQL "
                                     "--defaults-file=\"") +
                               inst.Path("Server/MySQL/my.cnf\"")},
        {"mysqld remove", inst.Path("Server/MySQL/bin/mysqld-max-nt --remove HVX_MYSQL")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto resolved = PosixProcesses::Resolve(c.commandLine);
        ASSERT_EQ(resolved.error, 0u);
        std::vector<std::string> argv = resolved.argv;
        std::string command;
        for (const auto& a : argv)
            command += ShellQuote(a) + " ";
        command += "2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[512];
        std::string out;
        while (std::fgets(buf, sizeof buf, pipe))
            out += buf;
        const int status = pclose(pipe);
        EXPECT_NE(status, 0) << out;
        EXPECT_NE(out.find("service"), std::string::npos) << out;
    }
    EXPECT_FALSE(std::filesystem::exists(config + "/systemd/user/HVX_APACHE.service"));
    EXPECT_FALSE(std::filesystem::exists(config + "/systemd/user/HVX_MYSQL.service"));

    // Through the server objects: the install "runs" (its program started), nothing is
    // installed, and service mode then shows the server stopped.
    CApacheServer apache(context, inst.Dir());
    EXPECT_EQ(apache.InstallService(), 0u);
    apache.SetServiceMode(true);
    EXPECT_EQ(apache.Start(), 0u);
    timers.Advance(700);
    EXPECT_EQ(apache.GetState(), Stopped);
    EXPECT_FALSE(apache.HasService());
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ServersTest, MariaDbRunsAnswersPhpAndStopsCleanlyWithThePassword) {
    CApacheServer apache(context, inst.Dir());
    CMySQLServer mysql(context, inst.Dir());
    EXPECT_EQ(mysql.GetMysqldPath(), inst.Path("Server/MySQL/bin/mysqld-nt.exe"));
    // The monitor's first-run option string: old options, translated or dropped.
    mysql.SetOptions("--language=korean --skip-innodb --skip-bdb");
    mysql.SetRootPassword("tamborel");
    StartAndWait(mysql);
    StartAndWait(apache);

    TempDir::WriteFile(inst.Path("htdocs/db.php"),
                       "<?php mysqli_report(MYSQLI_REPORT_OFF);"
                       "$db = mysqli_connect('127.0.0.1', 'root', 'tamborel', '',"
                       " (int)ini_get('mysqli.default_port'));"
                       "if (!$db) { echo 'no connection: ', mysqli_connect_error(); exit; }"
                       "$r = mysqli_query($db, 'SELECT 6 * 7');"
                       "echo 'answer ', mysqli_fetch_row($r)[0];");
    test::HttpReply reply;
    // MariaDB accepts connections shortly after its process is up.
    for (int i = 0; i < 40; ++i) {
        reply = GetWhenUp("/db.php");
        if (reply.body == "answer 42")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "answer 42");

    EXPECT_EQ(mysql.Stop(), 0u);
    EXPECT_EQ(mysql.GetState(), Stopping);
    ASSERT_TRUE(PollUntil([&] { return mysql.GetState() == Stopped; }, 10000));
    const std::string log = TempDir::Read(inst.Path("Server/MySQL/data/mysqld.err"));
    EXPECT_NE(log.find("Shutdown complete"), std::string::npos);
    EXPECT_NE(log.find("--skip-innodb: the data directory's system tables need InnoDB: dropped"),
              std::string::npos);
    EXPECT_EQ(apache.Stop(), 0u);
    ASSERT_TRUE(PollUntil([&] { return apache.GetState() == Stopped; }, 5000));
}

TEST_F(ServersTest, MariaDbWithAWrongPasswordReturnsToRunningAndTheWaitIsBounded) {
    CMySQLServer mysql(context, inst.Dir());
    mysql.SetOptions("");
    mysql.SetRootPassword("not-the-password");
    StartAndWait(mysql);
    const int pid = mysql.GetProcessInfo().processId;
    EXPECT_EQ(mysql.Stop(), 0u);
    EXPECT_EQ(mysql.GetState(), Stopping);
    // The refused stop does not hold a wait for the server to end: the state goes back
    // to Running as soon as mysqladmin has been refused.
    EXPECT_TRUE(WaitWhileStopping({&mysql}, processes, 10000)) << "the wait is bounded";
    EXPECT_EQ(mysql.GetState(), Running);
    EXPECT_NE(mysql.GetStopFailure().find("the stored password is wrong"), std::string::npos);
    EXPECT_TRUE(processes.IsProcessAlive(pid));
}

TEST_F(ServersTest, MariaDbOptionsWithShellCharactersAreNeverInterpreted) {
    const std::string marker = inst.Path("phptemp/shell-ran");
    CMySQLServer mysql(context, inst.Dir());
    mysql.SetOptions("--skip-bdb \"; touch '" + marker + "'\" $(touch " + marker + ") `touch " +
                     marker + "` | touch " + marker);
    mysql.SetRootPassword("tamborel");
    StartAndWait(mysql);
    // Stays up with the stray words dropped: the server gets ready, and a poll after that
    // still finds it running.
    const std::string log = inst.Path("Server/MySQL/data/mysqld.err");
    ASSERT_TRUE(PollUntil(
        [&] { return TempDir::Read(log).find("ready for connections") != std::string::npos; },
        30000))
        << TempDir::Read(log);
    timers.Advance(700);
    EXPECT_EQ(mysql.GetState(), Running);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(mysql.Stop(), 0u);
    ASSERT_TRUE(PollUntil([&] { return mysql.GetState() == Stopped; }, 10000));
}

TEST_F(ServersTest, MariaDbWithoutMyCnfEndsStopped) {
    std::filesystem::remove(inst.Path("Server/MySQL/my.cnf"));
    CMySQLServer mysql(context, inst.Dir());
    EXPECT_EQ(mysql.Start(), 0u);
    ASSERT_TRUE(PollUntil([&] { return mysql.GetState() == Stopped; }, 3000));
    EXPECT_TRUE(
        PollUntil([&] { return TempInstallDir::ProcessesUsing(inst.Dir()).empty(); }, 2000));
}

// A port held by another program is found before MariaDB is launched, and its holder is
// named; once the port is free the same object starts the server.
TEST_F(ServersTest, MariaDbOnAHeldPortIsNotLaunchedAndTheHolderIsKnown) {
    CMySQLServer mysql(context, inst.Dir());
    ASSERT_EQ(mysql.GetPort(), inst.MysqlPort());
    test::HeldPort holder(inst.MysqlPort());
    ASSERT_TRUE(holder.Ok());
    EXPECT_EQ(mysql.Start(), 1u);
    EXPECT_EQ(mysql.GetStartFailure().kind, ServerFailure::Kind::PortTaken);
    EXPECT_EQ(mysql.GetStartFailure().port, inst.MysqlPort());
    EXPECT_TRUE(TempInstallDir::ProcessesUsing(inst.Dir()).empty()) << "nothing launched";
    EXPECT_EQ(network.FindPortOwner(inst.MysqlPort()).processId, getpid());
    timers.Advance(700);
    EXPECT_EQ(mysql.GetState(), Stopped);
    holder.Release();
    mysql.SetRootPassword("tamborel");
    StartAndWait(mysql);
    ASSERT_EQ(mysql.Stop(), 0u);
    EXPECT_TRUE(PollUntil([&] { return mysql.GetState() == Stopped; }, 30000));
}

// MariaDB launched with an option it refuses ends at once: the object knows the start
// failed and finds MariaDB's own reason in its error log.
TEST_F(ServersTest, MariaDbThatEndsRightAfterItsLaunchTellsWhyFromItsLog) {
    CMySQLServer mysql(context, inst.Dir());
    RecordingOwner owner;
    owner.Listen(mysql);
    mysql.SetOptions("--no-such-option-for-this-test");
    ASSERT_EQ(mysql.Start(), 0u);
    ASSERT_TRUE(PollUntil([&] { return mysql.GetState() == Stopped; }, 30000));
    EXPECT_TRUE(mysql.EndedRightAfterStart());
    EXPECT_EQ(owner.ends, 1u);
    const std::string reason = mysql.StartFailureReason();
    EXPECT_EQ(mysql.EndedAtStartFailure().kind, ServerFailure::Kind::EndedAtStart);
    EXPECT_EQ(mysql.EndedAtStartFailure().detail, reason);
    EXPECT_NE(reason.find("unknown option"), std::string::npos) << reason;
    EXPECT_NE(reason.find("--no-such-option-for-this-test"), std::string::npos) << reason;
}

TEST_F(ServersTest, MariaDbWithoutAnyMysqldReturnsFileNotFound) {
    for (const char* name : {"mysqld-nt", "mysqld"})
        std::filesystem::remove(inst.Path(std::string("Server/MySQL/bin/") + name));
    CMySQLServer mysql(context, inst.Dir());
    EXPECT_EQ(mysql.GetMysqldPath(), inst.Path("Server/MySQL/bin/mysqld.exe"));
    EXPECT_EQ(mysql.Start(), 2u);
    EXPECT_EQ(mysql.GetStartFailure().kind, ServerFailure::Kind::ProgramMissing);
    EXPECT_EQ(mysql.GetStartFailure().path, inst.Path("Server/MySQL/bin/mysqld.exe"));
    EXPECT_EQ(mysql.GetState(), Starting);
    timers.Advance(700);
    EXPECT_EQ(mysql.GetState(), Stopped);
}

} // namespace

namespace {

TEST(MakeInstallDir, LeavesAReadyDirectoryWithoutIniAndRefreshKeepsTheConfiguration) {
    TempInstallDir inst;
    ASSERT_TRUE(inst.Ok()) << inst.Error();
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(inst.Path("Halvex5.ini")));
    for (const char* program :
         {"Server/Apache/Apache", "Server/Apache/apache", "Server/MySQL/bin/mysqld-nt",
          "Server/MySQL/bin/mysqld", "Server/MySQL/bin/mysqld-max-nt",
          "Server/MySQL/bin/mysqladmin", "Server/MySQL/bin/mysql", "Server/PHP4/cgi-bin/php-cgi"})
        EXPECT_EQ(access(inst.Path(program).c_str(), X_OK), 0) << program;
    for (const char* file :
         {"Server/Halvex/sample/httpd_sample.conf", "Server/Halvex/sample/mod_cgi_php_sample.conf",
          "Server/Halvex/sample/mod_php_sample.conf", "Server/Halvex/sample/my_sample.conf",
          "Server/Halvex/sample/php_sample.conf", "Server/Halvex/sample/webalizer_sample.conf",
          "Server/Apache/conf/virtual/hosts.conf", "htdocs/index.html", "htdocs/halvex/index.php",
          "htdocs/myadmin/index.php", "Server/PHP4/extensions/mysqli.so",
          "Server/MySQL/data/mysql/global_priv.MAI"})
        EXPECT_TRUE(fs::exists(inst.Path(file))) << file;
    EXPECT_TRUE(fs::is_directory(inst.Path("phptemp")));

    // The ports went into the samples and from there into the generated files.
    const std::string port = std::to_string(inst.ApachePort());
    const std::string httpd = TempDir::Read(inst.Path("Server/Apache/conf/httpd.conf"));
    EXPECT_NE(httpd.find("\nPort " + port + "\n"), std::string::npos);
    EXPECT_EQ(httpd.find("[[DIR]]"), std::string::npos);
    const std::string dirNoSlash = inst.Dir().substr(0, inst.Dir().size() - 1);
    EXPECT_NE(httpd.find("DocumentRoot \"" + dirNoSlash + "/htdocs\""), std::string::npos);
    const std::string mycnf = TempDir::Read(inst.Path("Server/MySQL/my.cnf"));
    EXPECT_NE(mycnf.find("port=" + std::to_string(inst.MysqlPort())), std::string::npos);
    const std::string phpIni = TempDir::Read(inst.Path("Server/PHP4/PHP.INI"));
    EXPECT_NE(phpIni.find("extension_dir = \"" + dirNoSlash + "/Server/PHP4/extensions\""),
              std::string::npos);

    // A refresh renews the programs and leaves what the user changed.
    TempDir::WriteFile(inst.Path("Server/Apache/conf/httpd.conf"), httpd + "# edited\n");
    std::filesystem::remove(inst.Path("Server/Apache/Apache"));
    const std::string cmd = ShellQuote(HALVEX_SOURCE_DIR "/scripts/make-install-dir") + " " +
                            ShellQuote(inst.Dir()) + " --refresh --build-dir " +
                            ShellQuote(HALVEX_BINARY_DIR) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(access(inst.Path("Server/Apache/Apache").c_str(), X_OK), 0);
    EXPECT_EQ(TempDir::Read(inst.Path("Server/Apache/conf/httpd.conf")), httpd + "# edited\n");
    EXPECT_FALSE(fs::exists(inst.Path("Halvex5.ini")));
}

} // namespace

// A normal Debian user's PATH has no /usr/sbin, where apache2 and mariadbd live: the
// stand-ins find them there all the same.
TEST_F(ServersTest, ServersStartWithAPathWithoutTheSystemProgramFolders) {
    ASSERT_EQ(::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1), 0);
    CApacheServer apache(context, inst.Dir());
    CMySQLServer mysql(context, inst.Dir());
    mysql.SetOptions("");
    mysql.SetRootPassword("tamborel");
    StartAndWait(apache);
    StartAndWait(mysql);
    EXPECT_EQ(GetWhenUp("/").status, 200);
    EXPECT_TRUE(
        PollUntil([&] { return network.ProbePort(inst.MysqlPort()) == PortStatus::InUse; }, 10000))
        << "MariaDB listens";
    EXPECT_EQ(apache.Stop(), 0u);
    EXPECT_EQ(mysql.Stop(), 0u);
    EXPECT_TRUE(PollUntil(
        [&] { return apache.GetState() == Stopped && mysql.GetState() == Stopped; }, 15000));
}

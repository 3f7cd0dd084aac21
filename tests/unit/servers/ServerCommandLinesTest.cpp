// Every command line CApacheServer and CMySQLServer run, how they run it, and the
// choices made at construction (mysqld candidates, the port, the cuts).
#include "ServerFakes.h"
#include "SkipReason.h"

#include "core/servers/CApacheServer.h"
#include "core/servers/CMySQLServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace hvx;
using namespace hvx::test;
namespace fs = std::filesystem;

namespace {

// Keeps the text of every message box a server tries to show, so a test can require that none was
// shown.
class RecordingMessages : public MessageSink {
public:
    void ShowMessage(std::string_view, std::string_view text, MessageIcon) override {
        texts.emplace_back(text);
    }
    std::vector<std::string> texts;
};

class CommandLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The gtest random seed and the test name make each test's folder distinct, so repeated or
        // parallel runs do not collide. The "install dir" part holds a blank so that quoting is
        // exercised.
        root = fs::temp_directory_path() /
               ("halvex cmd " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "install dir" / "Server" / "MySQL" / "bin");
        // The trailing "/" matters because the servers append relative paths such as
        // "Server/Apache/" directly to the base folder.
        dir = (root / "install dir").string() + "/";
        context.messages = &messages;
    }
    void TearDown() override { fs::remove_all(root); }

    // A program file of the install: present and marked executable.
    void Touch(const std::string& relative) {
        std::ofstream(dir + relative) << "x";
        // owner_all marks the file executable, which program resolution requires before it will
        // choose a file.
        fs::permissions(dir + relative, fs::perms::owner_all);
    }

    fs::path root;
    std::string dir;
    FakeProcesses processes;
    FakeServiceManager services;
    FakeNetwork network;
    RecordingMessages messages;
    // These members are built in declaration order. handles refers to services and processes,
    // programUse holds one use of handles for the fixture's lifetime, and context is built from
    // all of them. Moving any of them up would bind references to objects not yet constructed.
    SystemHandles handles{services, processes};
    SystemHandlesUse programUse{handles};
    ServerContext context{handles, processes, network};
};

TEST_F(CommandLinesTest, EveryOperationRunsItsCommandLine) {
    // Only mysqld-nt exists, so the console start uses mysqld-nt.exe. The install and remove lines
    // below name mysqld-max-nt.exe regardless.
    Touch("Server/MySQL/bin/mysqld-nt");
    CApacheServer apache(context, dir);
    CMySQLServer mysql(context, dir);
    // The options are appended verbatim to the console start line. The stop line below stays
    // "-uroot shutdown" even with a password set.
    mysql.SetOptions("--language=korean --skip-bdb");
    mysql.SetRootPassword("tamborel");
    const std::string a = dir + "Server/Apache/";
    const std::string m = dir + "Server/MySQL/bin/";

    struct Case {
        const char* name;
        std::function<void()> run;
        FakeProcesses::Call expected;
    };
    // Builds the LaunchOptions expected for a console launch: a working folder, a window title,
    // and a hidden window.
    auto opts = [](std::string wd, std::string title) {
        LaunchOptions o;
        o.workingDir = std::move(wd);
        o.title = std::move(title);
        o.hidden = true;
        return o;
    };
    // Service install and remove go through StartDetached with default options and no kept process
    // info. Console start and stop go through CreateProcess with keptInfo true. Apache lines name
    // Apache.exe unquoted with Apache's folder as working folder. The mysqld start line is quoted,
    // has an empty working folder, and ends with a blank after the options.
    const Case cases[] = {
        {"apache install",
         [&] { apache.InstallService(); },
         {"StartDetached", a + "Apache.exe -k install -n HVX_APACHE", {}, false, false}},
        {"apache remove",
         [&] { apache.RemoveService(); },
         {"StartDetached", a + "Apache.exe -k uninstall -n HVX_APACHE", {}, false, false}},
        {"apache start",
         [&] { apache.StartConsole(); },
         {"CreateProcess", a + "Apache.exe -k start", opts(a, "Apache"), true, false}},
        {"apache stop",
         [&] { apache.StopConsole(); },
         {"CreateProcess", a + "Apache.exe -k shutdown", opts(a, "Stopping Apache"), true, false}},
        {"mysql install",
         [&] { mysql.InstallService(); },
         {"StartDetached",
          m + "mysqld-max-nt.exe --install HVX_MYSQL --defaults-file=\"" + dir +
              "Server/MySQL/my.cnf\"",
          {},
          false,
          false}},
        {"mysql remove",
         [&] { mysql.RemoveService(); },
         {"StartDetached", m + "mysqld-max-nt.exe --remove HVX_MYSQL", {}, false, false}},
        {"mysql start",
         [&] { mysql.StartConsole(); },
         {"CreateProcess", "\"" + m + "mysqld-nt.exe\" --standalone --language=korean --skip-bdb ",
          opts("", "MySQL"), true, false}},
        {"mysql stop",
         [&] { mysql.StopConsole(); },
         {"CreateProcess", "\"" + m + "mysqladmin.exe\" -uroot shutdown", opts(m, "MySQL Shutdown"),
          true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        processes.calls.clear();
        c.run();
        // Each operation must launch exactly one process; calls is cleared before every case so
        // earlier launches do not count.
        ASSERT_EQ(processes.calls.size(), 1u);
        const auto& call = processes.calls[0];
        EXPECT_EQ(call.kind, c.expected.kind);
        EXPECT_EQ(call.commandLine, c.expected.commandLine);
        EXPECT_EQ(call.options.workingDir, c.expected.options.workingDir);
        EXPECT_EQ(call.options.title, c.expected.options.title);
        EXPECT_TRUE(call.options.hidden);
        EXPECT_EQ(call.keptInfo, c.expected.keptInfo);
        EXPECT_FALSE(call.show);
    }
    // A failed launch would be reported through the message sink, so an empty list shows that
    // every operation went through quietly.
    EXPECT_TRUE(messages.texts.empty()) << "no operation opens a box";
}

TEST_F(CommandLinesTest, ApacheLinesStayUnquotedMySqlStartIsQuoted) {
    // The install path must contain a blank, or the quoting checks below would prove nothing.
    ASSERT_NE(dir.find(' '), std::string::npos);
    CApacheServer apache(context, dir);
    CMySQLServer mysql(context, dir);
    EXPECT_EQ(apache.StartCommand().find('"'), std::string::npos);
    EXPECT_EQ(mysql.StartCommand().front(), '"');
}

TEST_F(CommandLinesTest, MySqlCommandEdgeCases) {
    CMySQLServer mysql(context, dir);
    const std::string m = dir + "Server/MySQL/bin/";
    mysql.SetOptions("");
    // No mysqld file is present, so the last candidate, mysqld.exe, is used. Empty options leave
    // two blanks at the end: one after --standalone and the one that always ends the line.
    EXPECT_EQ(mysql.StartCommand(), "\"" + m + "mysqld.exe\" --standalone  ");
    mysql.SetRootPassword("");
    EXPECT_EQ(mysql.StopCommand(), "\"" + m + "mysqladmin.exe\" -uroot shutdown");
    // The password and the options are both capped at 255 characters. The command lines built from
    // them stay within 259 and 559 characters.
    mysql.SetRootPassword(std::string(300, 'p'));
    EXPECT_EQ(mysql.GetRootPassword().size(), 255u);
    mysql.SetOptions(std::string(300, 'o'));
    EXPECT_EQ(mysql.GetOptions().size(), 255u);
    EXPECT_LE(mysql.StopCommand().size(), 259u);
    EXPECT_LE(mysql.StartCommand().size(), 559u);
}

TEST_F(CommandLinesTest, MysqldCandidateChoice) {
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string chosen;
    };
    // mysqld-nt is preferred over mysqld, and a file already named with .exe is found too. The
    // path is always reported with .exe, even when none exists and the last candidate tried is
    // used.
    const Case cases[] = {
        {"both present", {"mysqld-nt", "mysqld"}, "mysqld-nt.exe"},
        {"only mysqld", {"mysqld"}, "mysqld.exe"},
        {"named with .exe", {"mysqld-nt.exe"}, "mysqld-nt.exe"},
        {"none: the last tried", {}, "mysqld.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bin = dir + "Server/MySQL/bin/";
        // Recreating bin for each case keeps the files of earlier cases from affecting the choice.
        fs::remove_all(bin);
        fs::create_directories(bin);
        for (const auto& f : c.present)
            Touch("Server/MySQL/bin/" + f);
        CMySQLServer mysql(context, dir);
        EXPECT_EQ(mysql.GetMysqldPath(), bin + c.chosen);
        // The config file is my.cnf under Server/MySQL, whichever mysqld was chosen.
        EXPECT_EQ(mysql.GetConfigFile(), dir + "Server/MySQL/my.cnf");
    }
}

TEST_F(CommandLinesTest, InstallAndRemoveResults) {
    CApacheServer apache(context, dir);
    // detachedResult is the result the fake gives the next StartDetached, so it decides whether
    // the install launch succeeds.
    processes.detachedResult = 0u;
    EXPECT_EQ(apache.InstallService(), 0u);
    EXPECT_EQ(processes.slept, 0u) << "a successful install opens the service later";

    // After a failed launch, InstallService records a wait of 200 and tries to reopen the service.
    // It returns 1 only when the service then exists, and 0 otherwise.
    processes.detachedResult = win::kErrorFileNotFound;
    EXPECT_EQ(apache.InstallService(), 0u) << "failed and no service to reopen";
    EXPECT_EQ(processes.slept, 200u);
    services.states["HVX_APACHE"] = win::kServiceStopped;
    EXPECT_EQ(apache.InstallService(), 1u) << "failed, but the service exists";
    EXPECT_TRUE(apache.HasService());

    // RemoveService closes its service handle before launching the removal, then returns the
    // launch's error unchanged.
    EXPECT_EQ(apache.RemoveService(), win::kErrorFileNotFound);
    EXPECT_FALSE(apache.HasService()) << "closed before removal";
    processes.detachedResult = 0u;
    EXPECT_EQ(apache.RemoveService(), 0u);
}

TEST_F(CommandLinesTest, ApachePortComesFromHttpdConf) {
    fs::create_directories(dir + "Server/Apache/conf");
    const std::string conf = dir + "Server/Apache/conf/httpd.conf";
    {
        CApacheServer apache(context, dir);
        EXPECT_EQ(apache.GetConfigFile(), conf);
        // With no httpd.conf the port falls back to 80; the port is read at construction.
        EXPECT_EQ(apache.GetPort(), 80) << "missing httpd.conf";
    }
    // The "#Port 81" line after "Port 8080" is a comment, so 8080 stays.
    std::ofstream(conf) << "ServerRoot x\nPort 8080\n#Port 81\n";
    {
        CApacheServer apache(context, dir);
        EXPECT_EQ(apache.GetPort(), 8080);
        // Rewriting the file does not change the live object's port until ReadConfig rereads it;
        // ReadConfig returns 0 here.
        std::ofstream(conf) << "Port 9090\n";
        EXPECT_EQ(apache.ReadConfig(), 0);
        EXPECT_EQ(apache.GetPort(), 9090);
    }
}

// As root this skips; tests/integration/permissions runs it as an unprivileged user.
TEST_F(CommandLinesTest, ApachePortIs80WhenHttpdConfCannotBeOpenedForUpdate) {
    // File permissions do not stop root, so the read-only case below could not fail to open as
    // root.
    if (geteuid() == 0)
        GTEST_SKIP() << test::kSkipAsRoot << "root may write any file";
    fs::create_directories(dir + "Server/Apache/conf");
    const std::string conf = dir + "Server/Apache/conf/httpd.conf";
    std::ofstream(conf) << "Port 8080\n";
    {
        CApacheServer apache(context, dir);
        ASSERT_EQ(apache.GetPort(), 8080) << "readable and writable";
    }
    // The file stays readable, but since it is opened for update, a read-only file makes the port
    // fall back to 80.
    fs::permissions(conf, fs::perms::owner_read);
    CApacheServer apache(context, dir);
    EXPECT_EQ(apache.GetPort(), 80) << "a file that cannot be opened for update";
}

TEST_F(CommandLinesTest, StartChecksThePortHttpdConfNamesAtThatMoment) {
    fs::create_directories(dir + "Server/Apache/conf");
    const std::string conf = dir + "Server/Apache/conf/httpd.conf";
    std::ofstream(conf) << "Port 8080\n";
    CApacheServer apache(context, dir);
    // The object still holds 8080 from construction. Start must reread httpd.conf, find 8181, and
    // probe that port rather than the busy 8080.
    std::ofstream(conf) << "Port 8181\n"; // changed on the settings page meanwhile
    network.ports[8080] = PortStatus::InUse;
    network.ports[8181] = PortStatus::Free;
    EXPECT_EQ(apache.Start(), 0u);
    EXPECT_EQ(apache.GetPort(), 8181);
    EXPECT_EQ(network.probed.front(), 8181);
    EXPECT_EQ(processes.calls.size(), 1u);
}

TEST_F(CommandLinesTest, MySqlStartChecksThePortOfMyCnfAndTheOptionsFirst) {
    // The mysqld.exe file must exist, or the start below could not launch anything.
    Touch("Server/MySQL/bin/mysqld.exe");
    std::ofstream(dir + "Server/MySQL/my.cnf") << "[mysqld]\nport=3307\n";
    CMySQLServer mysql(context, dir);
    EXPECT_EQ(mysql.GetPort(), 3307);
    network.ports[3307] = PortStatus::InUse;
    // Start returns 1 when the port is taken, before launching. The next poll then settles the
    // server as Stopped.
    EXPECT_EQ(mysql.Start(), 1u) << "port taken";
    EXPECT_TRUE(processes.calls.empty()) << "nothing launched";
    mysql.PollStatus();
    EXPECT_EQ(mysql.GetState(), Stopped);
    // The options string overrides my.cnf, and Start reads it again, so the new port 3308 is
    // probed and the launch goes ahead.
    mysql.SetOptions("--port=3308");
    EXPECT_EQ(mysql.Start(), 0u);
    EXPECT_EQ(mysql.GetPort(), 3308);
    EXPECT_EQ(network.probed.back(), 3308);
    EXPECT_EQ(processes.calls.size(), 1u);
}

TEST_F(CommandLinesTest, LongInstallDirectoriesAreCutAt259) {
    const std::string longDir = "/" + std::string(250, 'd') + "/";
    CApacheServer apache(context, longDir);
    // A 252-character path is expected back with size 259, the cap the test pins. The command
    // lines and the config path built from it stay within the bounds checked below.
    EXPECT_EQ(apache.GetBaseDir().size(), 259u);
    EXPECT_LE(apache.StartCommand().size(), 259u);
    EXPECT_LE(apache.StopCommand().size(), 359u);
    EXPECT_LE(apache.GetConfigFile().size(), 259u);
}

} // namespace

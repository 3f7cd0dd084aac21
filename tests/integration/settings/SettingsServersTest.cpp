// The settings against the real Apache and PHP of this machine: the syntax test on the
// shipped and on a broken configuration, and extensions switched on by "Update" that a
// running PHP then reports loaded.
#include "core/lang/LangModule.h"
#include "core/settings/ApacheSettingsModel.h"
#include "core/settings/ApacheSyntaxTest.h"
#include "core/settings/PhpSettingsModel.h"
#include "core/settings/SteadyClock.h"
#include "platform/posix/PosixProcesses.h"
#include "ui/settings/COptionPage3.h"
#include "ui/settings/CPHPExtension.h"
#include "ui/toolkit/CHoverButton.h"

#include "ChildProcess.h"
#include "SettingsUiFakes.h"
#include "TempInstallDir.h"
#include "servers_HttpGet.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace hvx {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Delegates to TempDir::Read, which returns the whole file as a string for the searches below.
std::string Read(const std::string& path) {
    return test::TempDir::Read(path);
}

class SettingsServers : public ::testing::Test {
protected:
    // Every test needs the copied install directory; Error() says why it could not be made.
    void SetUp() override { ASSERT_TRUE(inst.Ok()) << inst.Error(); }
    // Kills whatever still runs from the install directory, so an Apache started by a test never
    // outlives it.
    void TearDown() override { test::TempInstallDir::KillProcessesUsing(inst.Dir()); }

    // Starts the syntax test, then polls it every 50 ms for as long as it reports Running, at most
    // 500 times (about 25 s). It returns the last state seen, which is still Running if Apache
    // never finished. Start uses EXPECT rather than ASSERT because the helper must return a value.
    ApacheSyntaxTest::State RunTest() {
        ApacheSyntaxTest test(processes, clock, inst.Dir());
        EXPECT_EQ(test.Start(), ApacheSyntaxTest::State::Running) << test.Problem();
        ApacheSyntaxTest::State s = test.Current();
        for (int i = 0; i < 500 && s == ApacheSyntaxTest::State::Running; ++i) {
            std::this_thread::sleep_for(50ms);
            s = test.Poll();
        }
        return s;
    }

    test::TempInstallDir inst;
    PosixProcesses processes;
    SteadyClock clock;
};

TEST_F(SettingsServers, SyntaxTestPassesOnTheShippedFilesAndMakesPhptemp) {
    // Removing phptemp shows that the syntax test makes the folder itself before writing its
    // output there.
    fs::remove_all(inst.Path("phptemp"));
    EXPECT_EQ(RunTest(), ApacheSyntaxTest::State::Passed);
    // apachetest.txt holds Apache's own output from the test.
    EXPECT_NE(Read(inst.Path("phptemp/apachetest.txt")).find("Syntax OK"), std::string::npos);
}

TEST_F(SettingsServers, SyntaxTestFailsOnABrokenFileWithApachesOwnMessage) {
    // std::ios::app keeps the shipped configuration and adds one directive Apache does not know.
    std::ofstream(inst.Path("Server/Apache/conf/httpd.conf"), std::ios::app)
        << "NoSuchDirective here\n";
    EXPECT_EQ(RunTest(), ApacheSyntaxTest::State::Failed);
    // The failure text is Apache's, so it names the offending directive.
    EXPECT_NE(Read(inst.Path("phptemp/apachetest.txt")).find("NoSuchDirective"), std::string::npos);
}

TEST_F(SettingsServers, ThePageSavesTestsAndOpensTheResultOfABadValue) {
    test::UiDeps ui{inst.Dir()};
    SettingsDeps deps{inst.Dir(), processes, ui.shell, ui.autostart, clock, {}};
    ApacheSettingsModel model(inst.Dir());
    model.Load();
    COptionPage3 page(model, LangModule::BuiltIn(), deps);
    page.ShowValues();
    page.show();
    // A DocumentRoot that does not exist, typed on the page: Apache refuses it.
    auto* root = page.findChild<QLineEdit*>("edit1028");
    ASSERT_NE(root, nullptr);
    // The quotes are part of the value and must reach httpd.conf unchanged, as checked below.
    root->setText("\"/nonexistent/halvex/htdocs\"");
    // The click saves the value and starts the syntax test without waiting for it, so the test is
    // still running right after.
    QTest::mouseClick(page.findChild<CHoverButton*>("button1004"), Qt::LeftButton);
    EXPECT_TRUE(page.SyntaxTestRunning());
    // The window keeps handling events while Apache runs; the verdict arrives by timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.shell.documents.empty(); }, 20000));
    // Exactly one document is opened: the file with Apache's refusal.
    EXPECT_EQ(ui.shell.documents, (std::vector<std::string>{inst.Path("phptemp/apachetest.txt")}));
    // The value is saved to httpd.conf, on a line of its own, even though Apache then refuses it.
    EXPECT_NE(Read(inst.Path("Server/Apache/conf/httpd.conf"))
                  .find("\nDocumentRoot \"/nonexistent/halvex/htdocs\"\n"),
              std::string::npos);
}

TEST_F(SettingsServers, UpdateSwitchesExtensionsThatPhpThenLoads) {
    // Start from a PHP.INI that loads nothing.
    std::string ini = Read(inst.Path("Server/PHP4/PHP.INI"));
    // Each pass removes one whole extension line. In "a\nextension=x.so\nb", at is 1 and the next
    // newline is at 16, so 15 characters are erased from index 2. That leaves "a\nb".
    for (std::size_t at; (at = ini.find("\nextension=")) != std::string::npos;)
        ini.erase(at + 1, ini.find('\n', at + 1) - at);
    std::ofstream(inst.Path("Server/PHP4/PHP.INI"), std::ios::trunc) << ini;
    // The page prints which of the two extensions the running PHP has loaded, so the body names
    // exactly what got enabled.
    std::ofstream(inst.Path("htdocs/ext.php"))
        << "<?php echo extension_loaded('mysqli') ? 'mysqli' : 'none', '|',"
           " extension_loaded('pdo_mysql') ? 'pdo_mysql' : 'none';";

    test::UiDeps ui{inst.Dir()};
    int restarts = 0;
    {
        // The callback counts restarts. The dialog is destroyed at the end of the block, before
        // Apache is started.
        CPHPExtension dialog(ui.deps, LangModule::BuiltIn(), [&] { ++restarts; });
        auto* list = dialog.findChild<QTreeWidget*>("list1048");
        ASSERT_NE(list, nullptr);
        // Checked in name order mysqli would come before mysqlnd; Update must order them.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QString name = list->topLevelItem(i)->text(0);
            // Every item must start unchecked, since no extension line is left in PHP.INI.
            EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Unchecked) << name.toStdString();
            if (name == "mysqli.so" || name == "mysqlnd.so" || name == "pdo.so" ||
                name == "pdo_mysql.so")
                list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        }
        dialog.UpdateExtensions();
    }
    // Update asks for exactly one restart, however many extensions changed.
    EXPECT_EQ(restarts, 1);

    // Apache is started directly. ChildProcess kills it if the test fails, and TearDown catches
    // its workers.
    test::ChildProcess apache({inst.Path("Server/Apache/Apache"), "-k", "start"}, {});
    ASSERT_TRUE(apache.Started());
    test::HttpReply reply;
    // Status 0 means no answer yet. The request is retried every 50 ms, up to 100 times (about 5
    // s).
    for (int i = 0; i < 100 && reply.status == 0; ++i) {
        reply = test::HttpGet(inst.ApachePort(), "/ext.php");
        if (reply.status == 0)
            std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "mysqli|pdo_mysql");
}

// PHP.INI with comments after values, as PHP's own sample files have them: after the page
// is closed unchanged, and after a value was typed, the real php-cgi reads every value.
TEST_F(SettingsServers, PhpReadsTheLimitsAfterThePageWithCommentsAfterTheValues) {
    const std::string iniPath = inst.Path("Server/PHP4/PHP.INI");
    std::string ini = Read(iniPath);
    // Each original line must exist. It is replaced by one with a trailing comment, so
    // memory_limit becomes 96M and post_max_size becomes a quoted 9M.
    for (const auto& [line, commented] :
         {std::pair<std::string, std::string>{"\nmemory_limit = 128M\n",
                                              "\nmemory_limit = 96M  ; Maximum memory\n"},
          {"\nmax_execution_time = 30\n", "\nmax_execution_time = 30     ; Maximum time\n"},
          {"\npost_max_size = 8M\n", "\npost_max_size = \"9M\" ; quoted\n"}}) {
        const auto at = ini.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        ini.replace(at, line.size(), commented);
    }
    std::ofstream(iniPath, std::ios::trunc) << ini;
    std::ofstream(inst.Path("htdocs/limits.php"))
        << "<?php foreach (['memory_limit', 'max_execution_time', 'post_max_size'] as $k)"
           " echo $k, '=', ini_get($k), \"\\n\";";
    // What PHP reads from the file alone (not the system's extra ini folder); its warnings
    // (an "Invalid memory_limit setting") would show on standard error.
    auto phpSays = [&] {
        const std::string out = inst.Path("phptemp/limits.out");
        const std::string err = inst.Path("phptemp/limits.err");
        // -c points php-cgi at this PHP.INI alone. The empty PHP_INI_SCAN_DIR replaces any
        // inherited one. -q drops the CGI headers, so out holds only the script's echo.
        test::ChildProcess php({inst.Path("Server/PHP4/cgi-bin/php-cgi"), "-c", iniPath, "-q", "-f",
                                inst.Path("htdocs/limits.php")},
                               {"PHP_INI_SCAN_DIR="}, err, out);
        // Wait gives an optional exit code, which is empty if php-cgi is still running after 30 s.
        EXPECT_EQ(php.Wait(30s), 0);
        EXPECT_EQ(Read(err).find("Invalid"), std::string::npos) << Read(err);
        return Read(out);
    };
    const std::vector<std::string> commented = {"\nmemory_limit = 96M  ; Maximum memory\n",
                                                "\nmax_execution_time = 30     ; Maximum time\n",
                                                "\npost_max_size = \"9M\" ; quoted\n"};

    {
        PhpSettingsModel model(inst.Dir());
        // Load and Save report problems in a list, which is empty on success.
        ASSERT_TRUE(model.Load().Empty());
        // The model reads the value without its trailing comment or its quotes.
        EXPECT_EQ(model.Value("memory_limit"), "96M");
        EXPECT_EQ(model.Value("post_max_size"), "9M");
        EXPECT_TRUE(model.Save().Empty());
    }
    // Saving with nothing changed must leave each commented line exactly as written.
    for (const std::string& line : commented)
        EXPECT_NE(Read(iniPath).find(line), std::string::npos)
            << "not kept byte for byte: " << line;
    EXPECT_EQ(phpSays(), "memory_limit=96M\nmax_execution_time=30\npost_max_size=9M\n");

    {
        PhpSettingsModel model(inst.Dir());
        ASSERT_TRUE(model.Load().Empty());
        // Value returns a reference, so assigning to it changes what Save writes.
        model.Value("memory_limit") = "200M";
        model.Value("post_max_size") = "12M";
        EXPECT_TRUE(model.Save().Empty());
    }
    // The rewritten line loses the blanks around "=" but keeps the comment and its spacing.
    EXPECT_NE(Read(iniPath).find("\nmemory_limit=200M  ; Maximum memory\n"), std::string::npos);
    // max_execution_time was not touched, so PHP still reads 30 from its untouched line.
    EXPECT_EQ(phpSays(), "memory_limit=200M\nmax_execution_time=30\npost_max_size=12M\n");
}

} // namespace
} // namespace hvx

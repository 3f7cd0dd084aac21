// The command table: what each command id reaches (an address, a file, a program, a
// view call or a state change), the page addresses from httpd.conf's Port line and the
// two menus.
#include "MonitorFakes.h"

#include "core/config/ProfileStore.h"
#include "core/lang/LanguageStartup.h"
#include "core/net/ServiceAddresses.h"
#include "core/system/WindowsCodes.h"

#include <algorithm>
#include <filesystem>

using namespace hvx;
using namespace hvx::test;

namespace {

// Base address of the maker site; the rows below append their paths to it, so each expected
// address follows the shared constant.
const std::string kMaker = ServiceAddresses::kMakerSite;

// Every file under a folder, for checks that nothing was written or left behind.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    // Directories are listed as well as files, so a folder created and left empty also shows up as
    // a difference.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        files.push_back(e.path().string());
    // Sorting makes two listings comparable with ==, since the iterator's order is unspecified.
    std::sort(files.begin(), files.end());
    return files;
}

// Each page command must be enabled, must open exactly one address through the shell and must
// raise no message.
TEST_F(MonitorTest, CommandsThatOpenPages) {
    ASSERT_TRUE(Start());
    struct Row {
        int command;
        std::string address;
    };
    const Row rows[] = {
        {kCommandHomePage, "http://127.0.0.1:8080/"},
        {kCommandAdminPage, "http://127.0.0.1:8080/halvex/"},
        {kCommandPhpMyAdmin, "http://127.0.0.1:8080/myadmin/"},
        {kCommandAbout, kMaker + "/"},
        {kCommandMakerBoard, kMaker + "/board.php?ct=12&bid=100"},
        {kCommandMakerPhp, kMaker + "/php.php?ct=5"},
        {kCommandMakerTutorials, kMaker + "/tutorials.php?ct=15"},
        {kCommandPhpResourceSite, ServiceAddresses::kPhpResourceSite},
        {kCommandMakerDownloads, kMaker + "/pds.php?ct=16"},
        {kCommandMakerNews, kMaker + "/?ct=20"},
        {kCommandMakerHome, kMaker + "/"},
        {kCommandMakerHomeToo, kMaker + "/"},
        {kCommandBanner, kMaker + "/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Cleared per row, so the vector comparison proves this command alone opened exactly one
        // address.
        shell.opened.clear();
        EXPECT_TRUE(controller->IsCommandEnabled(row.command));
        controller->OnCommand(row.command);
        EXPECT_EQ(shell.opened, std::vector<std::string>{row.address});
    }
    // PageAddress gives the same address the command opened, without opening anything itself.
    EXPECT_EQ(controller->PageAddress(kCommandAdminPage), "http://127.0.0.1:8080/halvex/");
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(MonitorTest, CommandsThatReachTheViewOrTheWindow) {
    ASSERT_TRUE(Start());
    controller->OnCommand(kCommandSettings);
    // The settings command and the server settings command both open the settings sheet on page 0,
    // each adding one entry.
    EXPECT_EQ(view.settingsPages, (std::vector<int>{0}));
    controller->OnCommand(kCommandServerSettings);
    EXPECT_EQ(view.settingsPages, (std::vector<int>{0, 0}));
    controller->OnCommand(kCommandPhpExtensions);
    EXPECT_EQ(view.phpExtensions, 1);
    controller->OnCommand(kCommandHide);
    EXPECT_EQ(view.window, "hidden");
    controller->OnCommand(kCommandShowMonitor);
    EXPECT_EQ(view.window, "shown");
    controller->OnCommand(kCommandHide);
    // Activating the tray runs the default item of menu 139, which shows the hidden window again.
    controller->OnTrayActivated(); // the default item of menu 139
    EXPECT_EQ(view.window, "shown");
    controller->OnCommand(kCommandHide);
    controller->OnNotifierClick(); // nothing announced: the window shows
    EXPECT_EQ(view.window, "shown");
    // Unknown ids do nothing.
    EXPECT_FALSE(controller->IsCommandEnabled(1));
    EXPECT_FALSE(controller->IsCommandEnabled(131));
    controller->OnCommand(131);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_TRUE(view.quitCodes.empty());
}

TEST_F(MonitorTest, ExitAndLanguageCommandsEndTheMonitor) {
    struct Row {
        int command;
        std::string lang;
    };
    // Exit leaves the stored LANG_KR as it is, while each language command stores its own code
    // before quitting.
    const Row rows[] = {
        {kCommandExit, "LANG_KR"},         {kCommandLangEnglish, "LANG_EN"},
        {kCommandLangJapanese, "LANG_JP"}, {kCommandLangChinese, "LANG_CN"},
        {kCommandLangKorean, "LANG_KR"},   {kCommandLangChineseTraditional, "LANG_CNT"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Each row starts a new monitor on a fresh view, with LANG_KR stored beforehand, so the
        // written LANG value can only come from this row's command.
        controller.reset();
        view = RecordingView{};
        ini["Halvex"]["LANG"] = "LANG_KR";
        ASSERT_TRUE(Start());
        controller->OnCommand(row.command);
        // Every one of these commands quits with code 0, marks the controller shut down and takes
        // the tray icon away.
        EXPECT_EQ(view.quitCodes, std::vector<int>{0});
        EXPECT_TRUE(controller->IsShutDown());
        EXPECT_FALSE(view.tray);
        EXPECT_EQ(ReadProfileString("Halvex", "LANG", "", dir.File("Halvex5.ini")), row.lang);
        // Only a language switch shows one message; a plain exit ends silently.
        EXPECT_EQ(view.messages.size(), row.command == kCommandExit ? 0u : 1u);
    }
}

TEST_F(MonitorTest, ChangeLogAndAboutFollowTheProgramLanguage) {
    dir.Write("CHANGE.txt", "log\n");
    dir.Write("CHANGE_CN.txt", "log\n");
    for (const char* lang : {"LANG_KR", "LANG_EN", "LANG_CN", "LANG_CNT"}) {
        SCOPED_TRACE(lang);
        // rfind at position 0 is a prefix test, true for both LANG_CN and LANG_CNT, so both
        // Chinese variants share CHANGE_CN.txt and the Chinese site.
        const bool chinese = std::string(lang).rfind("LANG_CN", 0) == 0;
        controller.reset();
        // A fresh shell holds only this row's calls, so the comparisons below check single
        // entries.
        shell = RecordingShell{};
        ini["Halvex"]["LANG"] = lang;
        // The row's language module is copied from the bundle into the install folder before
        // Start, replacing the copy left by an earlier row.
        std::filesystem::copy_file(std::string(HALVEX_BUNDLE_SRC) + "/lang/" + lang + ".lng",
                                   dir.File(std::string(lang) + ".lng"),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(Start());
        controller->OnCommand(kCommandChangeLog);
        EXPECT_EQ(shell.documents,
                  std::vector<std::string>{dir.File(chinese ? "CHANGE_CN.txt" : "CHANGE.txt")});
        controller->OnCommand(kCommandAbout);
        EXPECT_EQ(shell.opened, std::vector<std::string>{chinese ? ServiceAddresses::kChineseSite
                                                                 : kMaker + "/"});
    }
}

TEST_F(MonitorTest, TheBundleShipsBothChangeLogs) {
    for (const char* name : {"CHANGE.txt", "CHANGE_CN.txt"}) {
        // Read from the bundle source rather than the test folder, and each log must contain the
        // same marker text.
        const std::string text = TempDir::Read(std::string(HALVEX_BUNDLE_SRC) + "/" + name);
        EXPECT_NE(text.find("200601230"), std::string::npos) << name;
    }
}

TEST_F(MonitorTest, ServiceViewAndServerLogs) {
    ASSERT_TRUE(Start());
    controller->OnCommand(kCommandServices);
    // Both service names go to the shell in a single call, Apache first.
    EXPECT_EQ(shell.services, (std::vector<std::vector<std::string>>{{"HVX_APACHE", "HVX_MYSQL"}}));

    // The logs named in httpd.conf and my.cnf, else the usual places.
    dir.Write("Server/Apache/conf/httpd.conf",
              "Port 8080\nErrorLog \"" + dir.File("logs/apache.log") + "\"\n");
    // MySQL's error log comes from the log-error line under [mysqld] in my.cnf.
    dir.Write("Server/MySQL/my.cnf", "[mysqld]\nlog-error=" + dir.File("logs/maria.err") + "\n");
    dir.Write("logs/apache.log", "x\n");
    dir.Write("logs/maria.err", "x\n");
    controller->OnCommand(kCommandServerLogs);
    // Both logs are opened, Apache's before MySQL's, and no message is shown when both exist.
    EXPECT_EQ(shell.documents,
              (std::vector<std::string>{dir.File("logs/apache.log"), dir.File("logs/maria.err")}));
    EXPECT_TRUE(view.messages.empty());

    // No log yet: the user is told which file is missing.
    dir.Write("Server/Apache/conf/httpd.conf", "Port 8080\n");
    dir.Write("Server/MySQL/my.cnf", "[mysqld]\n");
    shell.documents.clear();
    // Without ErrorLog or log-error lines, the default places are used; they hold no file here, so
    // nothing opens and a single message names both missing paths.
    controller->OnCommand(kCommandServerLogs);
    EXPECT_TRUE(shell.documents.empty());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find(dir.File("Server/Apache/logs/error.log")),
              std::string::npos);
    EXPECT_NE(view.messages[0].text.find(dir.File("Server/MySQL/data/mysqld.err")),
              std::string::npos);
}

// The password reaches the console through the terminal's environment alone: no command
// line and no file holds it, so nothing is left behind when the terminal never runs.
TEST_F(MonitorTest, MysqlConsoleKeepsThePasswordOffTheCommandLine) {
    // A password with a quote and a space, which a command line would have to quote.
    ini["MYSQL"]["MYSQL_ROOT_PASS"] = "it's s3cret";
    ASSERT_TRUE(Start());
    // Snapshot taken before the command, to prove the console writes no file such as an option
    // file holding the password.
    const auto filesBefore = FilesUnder(dir.Path());
    controller->OnCommand(kCommandMysqlConsole);
    ASSERT_EQ(shell.terminal.size(), 1u);
    const std::string& line = shell.terminal[0];
    EXPECT_EQ(line.find("s3cret"), std::string::npos);
    // The client path is quoted, and the only argument is -uroot.
    EXPECT_EQ(line, "\"" + dir.File("Server/MySQL/bin/mysql") + "\" -uroot");
    // MYSQL_PWD is the environment variable the MySQL client reads its password from.
    EXPECT_EQ(shell.terminalEnvironments[0], std::vector<std::string>{"MYSQL_PWD=it's s3cret"});
    EXPECT_EQ(FilesUnder(dir.Path()), filesBefore);

    // An empty password: the client asks for it.
    ini["MYSQL"]["MYSQL_ROOT_PASS"] = "";
    // The ini is rewritten while the monitor keeps running, and the next console command already
    // uses the empty password.
    WriteIni();
    controller->OnCommand(kCommandMysqlConsole);
    ASSERT_EQ(shell.terminal.size(), 2u);
    // With no stored password, -p makes the client ask for one, and no environment is passed.
    EXPECT_EQ(shell.terminal[1], "\"" + dir.File("Server/MySQL/bin/mysql") + "\" -uroot -p");
    EXPECT_TRUE(shell.terminalEnvironments[1].empty());
}

TEST_F(MonitorTest, MissingProgramsAreNamed) {
    // Each failure below adds exactly one message, so the sizes 1 to 6 index the messages in the
    // order they were raised.
    ASSERT_TRUE(Start());
    // No opener.
    shell.browserResult = win::kErrorFileNotFound;
    controller->OnCommand(kCommandMakerHome);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].text.find("xdg-open"), std::string::npos);
    EXPECT_NE(view.messages[0].text.find(kMaker + "/"), std::string::npos);
    // No terminal: said so, and nothing stays behind.
    shell.terminalResult = win::kErrorFileNotFound;
    // Even when no terminal starts, the folder listing must match before and after, so nothing is
    // left behind.
    const auto filesBefore = FilesUnder(dir.Path());
    controller->OnCommand(kCommandMysqlConsole);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_NE(view.messages[1].text.find("terminal"), std::string::npos);
    EXPECT_EQ(FilesUnder(dir.Path()), filesBefore);
    // The services view fails here too, and its message names systemctl.
    controller->OnCommand(kCommandServices);
    ASSERT_EQ(view.messages.size(), 3u);
    EXPECT_NE(view.messages[2].text.find("systemctl"), std::string::npos);
    // No MySQL client in the install.
    std::filesystem::remove(dir.File("Server/MySQL/bin/mysql"));
    const auto terminals = shell.terminal.size();
    controller->OnCommand(kCommandMysqlConsole);
    EXPECT_EQ(shell.terminal.size(), terminals);
    ASSERT_EQ(view.messages.size(), 4u);
    EXPECT_NE(view.messages[3].text.find(dir.File("Server/MySQL/bin/mysql")), std::string::npos);
    // No change log.
    controller->OnCommand(kCommandChangeLog);
    ASSERT_EQ(view.messages.size(), 5u);
    EXPECT_NE(view.messages[4].text.find(dir.File("CHANGE.txt")), std::string::npos);
    EXPECT_TRUE(shell.documents.empty());
    // A change log but nothing to show it with.
    dir.Write("CHANGE.txt", "log\n");
    // Now the file exists but cannot be shown: the shell is still called once, and the message
    // names both xdg-open and the file.
    shell.documentResult = win::kErrorFileNotFound;
    controller->OnCommand(kCommandChangeLog);
    EXPECT_EQ(shell.documents, std::vector<std::string>{dir.File("CHANGE.txt")});
    ASSERT_EQ(view.messages.size(), 6u);
    EXPECT_NE(view.messages[5].text.find("xdg-open"), std::string::npos);
    EXPECT_NE(view.messages[5].text.find(dir.File("CHANGE.txt")), std::string::npos);
}

TEST_F(MonitorTest, ReadApachePortTable) {
    struct Row {
        const char* conf;
        const char* port;
        const char* home; // what command 169 opens; nullptr: refused with a message
    };
    const Row rows[] = {
        {"Port 8080\n", "8080", "http://127.0.0.1:8080/"},
        {"Port  8080\n", " 8080", "http://127.0.0.1:8080/"}, // one character dropped
        {"Port\n", "", "http://127.0.0.1:/"},
        {"Port 81", "", nullptr}, // replaced below: the file has no line end
        {" \t Port 81\r\nPort 82\n", "81", "http://127.0.0.1:81/"},
        {"#Port 80\nListen 80\n", "", "http://127.0.0.1:/"},
        {"ServerName x\nPort=90\n", "90", "http://127.0.0.1:90/"},
        {"Port 80a80\n", "80a80", nullptr},
        {"Port 99999\n", "99999", nullptr},
    };
    // Started once: each row only rewrites httpd.conf, and ApachePort already reflects the new
    // file without a restart.
    ASSERT_TRUE(Start());
    for (Row row : rows) {
        // The placeholders of the "Port 81" row are set here: a last line without a line end still
        // yields 81.
        if (std::string(row.conf) == "Port 81") {
            row.port = "81";
            row.home = "http://127.0.0.1:81/";
        }
        SCOPED_TRACE(row.conf);
        dir.Write("Server/Apache/conf/httpd.conf", row.conf);
        // The static reader and the running controller must agree on the same file.
        EXPECT_EQ(CMonitorController::ReadApachePort(dir.Path()), row.port);
        EXPECT_EQ(controller->ApachePort(), row.port);
        shell.opened.clear();
        view.messages.clear();
        controller->OnCommand(kCommandHomePage);
        if (row.home) {
            EXPECT_EQ(shell.opened, std::vector<std::string>{row.home});
            EXPECT_TRUE(view.messages.empty());
        } else {
            EXPECT_TRUE(shell.opened.empty());
            ASSERT_EQ(view.messages.size(), 1u);
            // A refused port appears, as it was written, in the one message shown.
            EXPECT_NE(view.messages[0].text.find(row.port), std::string::npos);
        }
    }
    std::filesystem::remove(dir.File("Server/Apache/conf/httpd.conf"));
    // Without httpd.conf the port is empty rather than an error.
    EXPECT_EQ(CMonitorController::ReadApachePort(dir.Path()), "");
}

TEST_F(MonitorTest, ContextMenuEnablesPagesWhileApacheRunsAndTheConsoleWhileMysqlRuns) {
    ASSERT_TRUE(Start());
    struct Row {
        bool apacheUp, mysqlUp;
    };
    // Each step toggles only the server whose state differs from the row.
    for (const Row row : {Row{false, false}, Row{false, true}, Row{true, false}, Row{true, true}}) {
        SCOPED_TRACE(std::to_string(row.apacheUp) + std::to_string(row.mysqlUp));
        if (row.apacheUp != apache->IsRunning())
            RunServer(kCommandApacheStartStop);
        if (row.mysqlUp != mysql->IsRunning())
            RunServer(kCommandMysqlStartStop);
        ASSERT_EQ(apache->IsRunning(), row.apacheUp);
        ASSERT_EQ(mysql->IsRunning(), row.mysqlUp);
        const MonitorMenu menu = controller->BuildContextMenu();
        // The context menu always has exactly these four items; only their enabled flags follow
        // the servers.
        ASSERT_EQ(menu.items.size(), 4u);
        std::map<int, bool> enabled;
        for (const auto& item : menu.items)
            enabled[item.command] = item.enabled;
        EXPECT_EQ(enabled, (std::map<int, bool>{{kCommandHomePage, row.apacheUp},
                                                {kCommandAdminPage, row.apacheUp},
                                                {kCommandPhpMyAdmin, row.apacheUp},
                                                {kCommandMysqlConsole, row.mysqlUp}}));
        // The tray menu offers everything whatever the servers do: no item is drawn grey,
        // and a page chosen there opens even while Apache is stopped.
        const MonitorMenu tray = controller->BuildTrayMenu();
        EXPECT_EQ(tray.DefaultCommand(), kCommandShowMonitor);
        for (const auto& item : tray.items) {
            if (item.kind != MonitorMenuItem::Kind::Item)
                continue;
            EXPECT_TRUE(item.enabled) << item.command;
            EXPECT_TRUE(controller->IsCommandEnabled(item.command)) << item.command;
        }
        shell = RecordingShell{};
        // Even in rows where the context menu greys these items, the commands themselves still
        // open the page and start the console once each.
        controller->OnCommand(kCommandHomePage);
        controller->OnCommand(kCommandMysqlConsole);
        EXPECT_EQ(shell.opened.size(), 1u);
        EXPECT_EQ(shell.terminal.size(), 1u);
    }
}

// Every command over the four states of the two servers (each running or stopped, no
// switch under way): only the restarts follow their own server, and the window's
// buttons agree. A command that looked at the other server's state would show here.
TEST_F(MonitorTest, EveryCommandIsEnabledByItsOwnServerOnly) {
    ASSERT_TRUE(Start());
    const int everyCommand[] = {kCommandApacheStartStop,
                                kCommandApacheRestart,
                                kCommandSettings,
                                kCommandMysqlStartStop,
                                kCommandMysqlRestart,
                                kCommandHide,
                                kCommandUpdateHalvexnet,
                                kCommandUpdateDnip,
                                kCommandShowMonitor,
                                kCommandServerSettings,
                                kCommandAbout,
                                kCommandExit,
                                kCommandAdminPage,
                                kCommandMakerBoard,
                                kCommandMysqlConsole,
                                kCommandPhpMyAdmin,
                                kCommandHomePage,
                                kCommandChangeLog,
                                kCommandMakerPhp,
                                kCommandMakerTutorials,
                                kCommandPhpResourceSite,
                                kCommandMakerDownloads,
                                kCommandMakerNews,
                                kCommandPhpExtensions,
                                kCommandMakerHome,
                                kCommandMakerHomeToo,
                                kCommandLangKorean,
                                kCommandLangJapanese,
                                kCommandLangEnglish,
                                kCommandLangChinese,
                                kCommandLangChineseTraditional,
                                kCommandServices,
                                kCommandServerLogs,
                                kCommandBanner,
                                kCommandApacheServiceMode,
                                kCommandMysqlServiceMode};
    struct Row {
        bool apacheUp, mysqlUp;
    };
    // Five rows go from both stopped through each mixed state and back to both stopped, each step
    // toggling one server, so a state left over from a switch would show in the last row.
    for (const Row row : {Row{false, false}, Row{true, false}, Row{true, true}, Row{false, true},
                          Row{false, false}}) {
        SCOPED_TRACE(std::string("apache ") + (row.apacheUp ? "running" : "stopped") + ", mysql " +
                     (row.mysqlUp ? "running" : "stopped"));
        if (row.apacheUp != apache->IsRunning())
            RunServer(kCommandApacheStartStop);
        if (row.mysqlUp != mysql->IsRunning())
            RunServer(kCommandMysqlStartStop);
        ASSERT_EQ(apache->IsRunning(), row.apacheUp);
        ASSERT_EQ(mysql->IsRunning(), row.mysqlUp);
        // The view's buttons are set on the refresh tick, not on the switch itself.
        timers.Advance(1000); // a refresh tick sets the buttons
        for (const int command : everyCommand) {
            bool expected = true;
            // Only the two restart commands depend on server state; every other command stays
            // enabled.
            if (command == kCommandApacheRestart)
                expected = row.apacheUp;
            else if (command == kCommandMysqlRestart)
                expected = row.mysqlUp;
            EXPECT_EQ(controller->IsCommandEnabled(command), expected) << command;
        }
        // The start/stop buttons are enabled in every state, since each serves as both start and
        // stop.
        EXPECT_EQ(view.startStopEnabled[MonitorServer::Apache], true);
        EXPECT_EQ(view.startStopEnabled[MonitorServer::Mysql], true);
        EXPECT_EQ(view.restartEnabled[MonitorServer::Apache], row.apacheUp);
        EXPECT_EQ(view.restartEnabled[MonitorServer::Mysql], row.mysqlUp);
    }
}

TEST_F(MonitorTest, TrayMenuCarriesTheLanguageTextsAndPictures) {
    // The English module supplies the texts compared below.
    ASSERT_TRUE(UseLanguage("LANG_EN"));
    ASSERT_TRUE(Start());
    const MonitorMenu tray = controller->BuildTrayMenu();
    EXPECT_EQ(tray.menuId, kMenuTray);
    std::map<int, MonitorMenuItem> byCommand;
    const MonitorMenuItem* language = nullptr;
    for (const auto& item : tray.items) {
        byCommand[item.command] = item;
        if (item.kind == MonitorMenuItem::Kind::Popup)
            language = &item;
    }
    EXPECT_EQ(byCommand[kCommandShowMonitor].text, "Show Monitor");
    EXPECT_TRUE(byCommand[kCommandShowMonitor].isDefault);
    EXPECT_EQ(byCommand[kCommandShowMonitor].iconId, 128);
    EXPECT_EQ(byCommand[kCommandHomePage].iconId, 176);
    EXPECT_EQ(byCommand[kCommandMysqlConsole].iconId, 178);
    EXPECT_EQ(byCommand[kCommandAbout].iconId, 132);
    EXPECT_EQ(byCommand[kCommandChangeLog].iconId, 180);
    EXPECT_EQ(byCommand[kCommandExit].iconId, 0);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text, "Language");
    // Five languages, with traditional Chinese last.
    ASSERT_EQ(language->children.size(), 5u);
    EXPECT_EQ(language->children[4].command, kCommandLangChineseTraditional);
}

// A language module without menus 139 and 190: the program's own menus stand in.
TEST_F(MonitorTest, LanguageModuleWithoutTheMenusFallsBackToTheProgramsOwn) {
    const std::string full = TempDir::Read(std::string(HALVEX_BUNDLE_SRC) + "/lang/LANG_EN.lng");
    // Everything from the "# Tray menu." marker on is dropped; if the marker were missing, substr
    // would keep the whole text, which the ASSERT_LT below rules out.
    const std::string cut = full.substr(0, full.find("# Tray menu."));
    ASSERT_LT(cut.size(), full.size());
    ASSERT_TRUE(UseLanguage("LANG_EN", cut));
    // Confirms that the loaded module really lacks the tray menu before the monitor starts.
    ASSERT_EQ(ResourceModule().Menu(kMenuTray), nullptr);
    ASSERT_TRUE(Start());
    const MonitorMenu tray = controller->BuildTrayMenu();
    const MonitorMenu context = controller->BuildContextMenu();
    const auto* own = LangModule::BuiltIn().Menu(kMenuTray);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(tray.items.empty());
    EXPECT_EQ(tray.DefaultCommand(), kCommandShowMonitor);
    // The built-in tray menu nests its items under a leading popup, whose first child becomes the
    // first tray item.
    EXPECT_EQ(tray.items.front().text, own->front().children.front().text);
    // The context menu is also rebuilt from the built-in menus, still with its four items.
    EXPECT_EQ(context.items.size(), 4u);
    view.window = "hidden";
    // Tray activation still finds the Show Monitor default in the built-in menu.
    controller->OnTrayActivated();
    EXPECT_EQ(view.window, "shown");
}

} // namespace

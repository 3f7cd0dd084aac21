// The headless monitor's view: what it prints, and what it drops.
#include "core/headless/HeadlessMonitorView.h"
#include "core/headless/MysqlAddress.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Collects what the view emits: each printed line goes to lines and each quit code to quits, in
// call order. The callbacks capture this, so a Printed is used where it is built; a copy's view
// would still write into the original's vectors.
struct Printed {
    std::vector<std::string> lines;
    std::vector<int> quits;
    HeadlessMonitorView view{[this](std::string_view l) { lines.emplace_back(l); },
                             [this](int code) { quits.push_back(code); }};
};

TEST(HeadlessView, MessagesNoticesAndDdnsLinesBecomeOneLineEach) {
    Printed p;
    // A Stop icon gives the "error:" prefix, and the blank line inside the text becomes ": ", so
    // this two-paragraph message comes out as one line.
    p.view.ShowMessage("Halvex 5", "Halvex install is broken\n\nconfiguration missing.",
                       MessageIcon::Stop);
    p.view.ShowMessage("Halvex 5", "Apache port error", MessageIcon::Exclamation);
    // The notifier's own text is not printed; the expected line names the command that answers the
    // update question instead.
    p.view.PopupNotifier(MonitorNotifier::Update, "Version 200701010 is out", 500, 5000, 500);
    // The service's name alone, before any update, says nothing.
    p.view.ShowAccountStatus(MonitorAccount::Halvexnet, LoadLangString(kStringHalvexnetService));
    p.view.ShowAccountStatus(MonitorAccount::Halvexnet, "updated: 10.0.0.2");
    p.view.ShowAccountStatus(MonitorAccount::Halvexnet, "updated: 10.0.0.2"); // unchanged
    p.view.ShowAccountStatus(MonitorAccount::Dnip, "updated: 10.0.0.1");
    EXPECT_EQ(p.lines, (std::vector<std::string>{
                           "error: Halvex install is broken: configuration missing.",
                           "warning: Apache port error",
                           // A question no one can click: the command that answers it.
                           "update: a new release was found; 'Halvex5 --update --yes' "
                           "installs it",
                           "halvexnet: updated: 10.0.0.2",
                           "dnip: updated: 10.0.0.1",
                       }));
    // Only the two ShowMessage calls count; LastMessage holds the raw text of the later one,
    // without its "warning:" prefix.
    EXPECT_EQ(p.view.MessageCount(), 2u);
    EXPECT_EQ(p.view.LastMessage(), "Apache port error");
}

TEST(HeadlessView, WindowOnlyCallsPrintNothingAndTheTrayNeedsNoRetry) {
    Printed p;
    p.view.SetWindowTitle("Halvex 5");
    p.view.ShowServerState(MonitorServer::Apache, Running, "서버 실행됨");
    p.view.ShowVersion("Ver:200601230");
    p.view.SetServerButtons(MonitorServer::Apache, "Stop", "Restart");
    p.view.EnableStartStop(MonitorServer::Apache, true);
    p.view.EnableRestart(MonitorServer::Apache, true);
    p.view.ShowServiceMode(MonitorServer::Apache, true);
    p.view.EnableServiceMode(MonitorServer::Apache, false);
    p.view.ShowWindow();
    p.view.HideWindow();
    p.view.MinimizeWindow();
    // Returns true even with no tray to show it in, so the caller has nothing to retry.
    EXPECT_TRUE(p.view.AddTrayIcon("Halvex 5", "Halvex 5", "Halvex 5 Monitor", 10));
    EXPECT_TRUE(p.lines.empty());
    p.view.OpenSettingsSheet(0);
    p.view.OpenPhpExtensions();
    EXPECT_EQ(p.lines.size(), 2u) << "dialogs say they need the window";
    p.view.Quit(0);
    EXPECT_EQ(p.quits, std::vector<int>{0});
}

TEST(MysqlAddress, FromTheServerSectionOfMyCnf) {
    struct Case {
        const char* myCnf;
        const char* address;
    } cases[] = {
        {"[client]\nport=1111\n[mysqld]\nport=3307\nbind-address=127.0.0.1\n", "127.0.0.1:3307"},
        {"[mysqld]\r\nport = \"3310\"\r\nbind_address=0.0.0.0\r\n", "127.0.0.1:3310"},
        {"[MYSQLD]\n# port=1\nbind-address=10.1.2.3\n", "10.1.2.3:3306"},
        {"[client]\nport=1111\n", "127.0.0.1:3306"},
    };
    for (const auto& c : cases) {
        test::TempDir dir("halvex-mycnf");
        dir.Write("Server/MySQL/my.cnf", c.myCnf);
        EXPECT_EQ(ReadMysqlAddress(dir.Path()), c.address) << c.myCnf;
    }
    test::TempDir empty("halvex-mycnf");
    // With no my.cnf at all the result is an empty string, not the default address.
    EXPECT_EQ(ReadMysqlAddress(empty.Path()), "");
}

} // namespace
} // namespace hvx

// The controller's hook for the tray's Sites submenu: the submenu sits among the page
// entries of the real tray menu, and choosing an entry opens that site's address.
#include "MonitorFakes.h"

#include "core/monitor/MonitorCommands.h"
#include "core/sites/SitesMenu.h"

#include <filesystem>

namespace hvx::test {
namespace {

TEST_F(MonitorTest, SitesSubmenuOpensEachSitesAddressOnTheApachePort) {
    std::filesystem::create_directories(dir.Path() + "htdocs/shop");
    std::filesystem::create_directories(dir.Path() + "htdocs/blog/public");
    SitesMenu menu(dir.Path());
    sites = &menu;
    ASSERT_TRUE(UseLanguage("LANG_EN"));
    ASSERT_TRUE(Start());

    const MonitorMenu tray = controller->BuildTrayMenu();
    const MonitorMenuItem* popup = nullptr;
    std::size_t popupAt = 0;
    std::size_t consoleAt = 0;
    for (std::size_t i = 0; i < tray.items.size(); ++i) {
        if (tray.items[i].text == "Sites") {
            popup = &tray.items[i];
            popupAt = i;
        }
        if (tray.items[i].command == kCommandMysqlConsole)
            consoleAt = i;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupAt, consoleAt + 1);
    ASSERT_EQ(popup->children.size(), 2u);
    EXPECT_EQ(popup->children[1].text, "shop.localhost");
    // The default item is still the window's.
    EXPECT_EQ(tray.DefaultCommand(), kCommandShowMonitor);

    controller->OnCommand(popup->children[1].command);
    controller->OnCommand(popup->children[0].command);
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"http://shop.localhost:8080/",
                                                      "http://blog.localhost:8080/"}));
    // An id of the submenu's range with no entry behind it opens nothing.
    controller->OnCommand(SitesMenu::kFirstCommand + 7);
    EXPECT_EQ(shell.opened.size(), 2u);
}

TEST_F(MonitorTest, WithoutASitesMenuTheTrayMenuHasNoSitesEntry) {
    std::filesystem::create_directories(dir.Path() + "htdocs/shop");
    ASSERT_TRUE(Start());
    for (const MonitorMenuItem& item : controller->BuildTrayMenu().items)
        EXPECT_NE(item.text, "Sites");
    controller->OnCommand(SitesMenu::kFirstCommand);
    EXPECT_TRUE(shell.opened.empty());
}

// While Apache serves HTTPS the submenu gives each site's HTTPS address too and ends with
// the trust entry: it runs Halvex5-trust --trust away from the user-interface thread and
// shows what the program printed; a failure is a warning that says so.
TEST_F(MonitorTest, SitesSubmenuOverHttpsTrustsTheAuthorityAndShowsWhatTheProgramSaid) {
    std::filesystem::create_directories(dir.Path() + "htdocs/shop");
    dir.Write("Server/Apache/conf/httpd.conf", "# test\nPort 8080\nListen 8080\n"
                                               "Define HALVEX_HTTPS_PORT 8443\n"
                                               "IncludeOptional \"" +
                                                   dir.Path() +
                                                   "Server/Apache/conf/https.conf\"\n");
    dir.Write("Server/Apache/conf/https.conf", "# HTTPS\nListen 127.0.0.1:8443 https\n");
    SitesMenu menu(dir.Path());
    sites = &menu;
    ASSERT_TRUE(UseLanguage("LANG_EN"));
    ASSERT_TRUE(Start());

    const auto sitesPopup = [&] {
        for (const MonitorMenuItem& item : controller->BuildTrayMenu().items) {
            if (item.text == "Sites")
                return item;
        }
        return MonitorMenuItem{};
    };
    const MonitorMenuItem popup = sitesPopup();
    std::vector<std::string> texts;
    for (const MonitorMenuItem& item : popup.children)
        texts.push_back(item.kind == MonitorMenuItem::Kind::Separator ? "-" : item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"shop.localhost", "shop.localhost (HTTPS)", "-",
                                               "Trust HTTPS in my browsers"}));
    ASSERT_EQ(popup.children.back().command, SitesMenu::kTrustCommand);

    controller->OnCommand(popup.children[1].command);
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"https://shop.localhost:8443/"}));

    // The program runs as slow work, not inside the click.
    view.messages.clear();
    processes.runResult = {0, "Chromium/NSS: yes\nFirefox profile default: yes\n"};
    controller->OnCommand(SitesMenu::kTrustCommand);
    EXPECT_TRUE(processes.ran.empty());
    runner.RunAll();
    ASSERT_EQ(processes.ran.size(), 1u);
    EXPECT_EQ(processes.ran[0],
              (std::vector<std::string>{dir.Path() + "Halvex5-trust", "--trust"}));
    EXPECT_EQ(processes.ranWithin, SitesMenu::kTrustTimeoutMs);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].caption, "Trust HTTPS in my browsers");
    EXPECT_EQ(view.messages[0].text, "Chromium/NSS: yes\nFirefox profile default: yes");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Information);

    processes.runResult = {1, "Chromium/NSS: no (certutil: not found)\n"};
    controller->OnCommand(SitesMenu::kTrustCommand);
    runner.RunAll();
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].icon, MessageIcon::Exclamation);
    EXPECT_NE(view.messages[1].text.find("did not finish its work (exit code 1)"),
              std::string::npos)
        << view.messages[1].text;
    EXPECT_NE(view.messages[1].text.find("certutil: not found"), std::string::npos);

    // Without HTTPS there is neither an HTTPS entry nor the trust entry, and the trust
    // command of an older menu does nothing.
    dir.Write("Server/Apache/conf/https.conf", "# HTTPS is off\n");
    EXPECT_EQ(sitesPopup().children.size(), 1u);
    controller->OnCommand(SitesMenu::kTrustCommand);
    runner.RunAll();
    EXPECT_EQ(processes.ran.size(), 2u);
}

} // namespace
} // namespace hvx::test

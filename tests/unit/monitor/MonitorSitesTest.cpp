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

} // namespace
} // namespace hvx::test

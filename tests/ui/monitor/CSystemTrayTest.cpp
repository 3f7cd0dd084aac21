// The tray icon class: it only shows the controller's menu and passes on what the user did.
#include "ui/monitor/CSystemTray.h"
#include "core/monitor/MonitorCommands.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CFlatMenuStyle.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace hvx {
namespace {

MonitorMenu TrayMenu() {
    MonitorMenu menu;
    menu.menuId = kMenuTray;
    menu.title = "Halvex Menu";
    auto item = [](int id, const char* text, bool isDefault = false) {
        MonitorMenuItem i;
        i.command = id;
        i.text = text;
        i.isDefault = isDefault;
        i.iconId = MenuIconForCommand(id);
        return i;
    };
    MonitorMenuItem separator;
    separator.kind = MonitorMenuItem::Kind::Separator;
    MonitorMenuItem language;
    language.kind = MonitorMenuItem::Kind::Popup;
    language.text = "Language";
    language.children = {item(199, "Korean"), item(201, "English")};
    menu.items = {item(130, "Show Monitor", true), separator, item(169, "My HomePage"),
                  item(134, "Exit"), language};
    return menu;
}

TEST(SystemTray, RightClickOpensTheMenuWithItsDefaultBoldAndSendsTheChoice) {
    int built = 0;
    CSystemTray tray([&] {
        ++built;
        return TrayMenu();
    });
    QSignalSpy chosen(&tray, &CSystemTray::commandChosen);
    QSignalSpy activated(&tray, &CSystemTray::activated);
    tray.OnActivated(QSystemTrayIcon::Context);
    CFlatMenu* menu = tray.Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(built, 1) << "built when it opens, from the controller's menu";
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->style(), CFlatMenuStyle::Instance()) << "the flat look";
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(menu->defaultAction(), actions[0]);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show Monitor"));
    EXPECT_FALSE(actions[0]->icon().isNull()) << "program icon beside Show Monitor";
    EXPECT_TRUE(actions[1]->isSeparator());
    ASSERT_NE(actions[4]->menu(), nullptr);
    EXPECT_EQ(actions[4]->menu()->actions().size(), 2);

    actions[3]->trigger();                       // Exit
    actions[4]->menu()->actions()[1]->trigger(); // English
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[0][0].toInt(), kCommandExit);
    EXPECT_EQ(chosen[1][0].toInt(), kCommandLangEnglish);
    EXPECT_EQ(activated.count(), 0);

    // A second right click builds the menu afresh (the enabled states may have changed).
    tray.OnActivated(QSystemTrayIcon::Context);
    EXPECT_EQ(built, 2);
    tray.Menu()->close();
}

TEST(SystemTray, DoubleClickAndAStatusNotifierActivationRunTheDefault) {
    CSystemTray tray([] { return TrayMenu(); });
    QSignalSpy activated(&tray, &CSystemTray::activated);
    QSignalSpy chosen(&tray, &CSystemTray::commandChosen);
    tray.Create(QIcon(), "Halvex 5", "Halvex 5", "Halvex 5 Monitor", 10);
    tray.OnActivated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(activated.count(), 1);
    // Without an icon geometry (no XEmbed dock here), a single activation is a host's
    // way of saying "activate".
    tray.OnActivated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(activated.count(), 2);
    tray.OnActivated(QSystemTrayIcon::MiddleClick);
    EXPECT_EQ(activated.count(), 2);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(tray.Menu(), nullptr);
}

TEST(SystemTray, AnEmptyMenuOpensNothing) {
    // A language module without menu 139 gets the program's own from the controller;
    // should even that be empty, a right click shows nothing rather than an empty box.
    CSystemTray tray([] { return MonitorMenu{}; });
    tray.ShowMenu(QPoint(10, 10));
    ASSERT_NE(tray.Menu(), nullptr);
    EXPECT_FALSE(tray.Menu()->isVisible());
}

} // namespace
} // namespace hvx

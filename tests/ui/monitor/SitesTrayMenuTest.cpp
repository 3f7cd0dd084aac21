// The tray's Sites submenu as the window shows it (the controller's menu with the sites
// model's submenu), the command its entries send, and the note the window shows for a
// folder that cannot be a site.
#include "core/monitor/MonitorCommands.h"
#include "core/sites/SitesMenu.h"
#include "ui/monitor/CMonitorDlg.h"
#include "ui/toolkit/CFlatMenu.h"

#include "TempDir.h"
#include "WaitFor.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

MonitorMenu PageMenu() {
    MonitorMenu menu;
    menu.menuId = kMenuTray;
    for (auto [id, text] :
         {std::pair{kCommandShowMonitor, "Show Monitor"},
          std::pair{kCommandHomePage, "My HomePage"}, std::pair{kCommandExit, "Exit"}}) {
        MonitorMenuItem item;
        item.command = id;
        item.text = text;
        menu.items.push_back(item);
    }
    return menu;
}

QMenu* SubMenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr && a->text() == title)
            return a->menu();
    }
    return nullptr;
}

TEST(SitesTrayMenu, EachSiteIsAnEntryThatSendsItsCommand) {
    test::TempDir dir("halvex-sites-ui");
    std::filesystem::create_directories(dir.Path() + "htdocs/blog");
    std::filesystem::create_directories(dir.Path() + "htdocs/shop");
    SitesMenu sites(dir.Path());
    CMonitorDlg dlg;
    QSignalSpy commands(&dlg, &CMonitorDlg::commandIssued);
    dlg.SetTrayMenuSource([&] {
        MonitorMenu menu = PageMenu();
        sites.AddTo(menu, "8080");
        return menu;
    });
    dlg.Tray().ShowMenu(QPoint(200, 200));
    CFlatMenu* tray = dlg.Tray().Menu();
    ASSERT_NE(tray, nullptr);
    QMenu* sub = SubMenu(tray, QStringLiteral("Sites"));
    ASSERT_NE(sub, nullptr);
    QStringList texts;
    for (QAction* a : sub->actions())
        texts << a->text();
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("blog.localhost"), QStringLiteral("shop.localhost")}));

    // Opened and clicked as a user does: the entry's command leaves the window.
    tray->setActiveAction(sub->menuAction());
    sub->popup(tray->pos() + tray->actionGeometry(sub->menuAction()).topRight());
    ASSERT_TRUE(test::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return sub->isVisible();
        },
        std::chrono::seconds(5)));
    QAction* shop = sub->actions().at(1);
    QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(shop).center());
    ASSERT_TRUE(test::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return commands.count() > 0;
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), SitesMenu::kFirstCommand + 1);
    EXPECT_EQ(sites.AddressOf(SitesMenu::kFirstCommand + 1), "http://shop.localhost:8080/");
}

// No tray here (offscreen): the note opens a box that does not wait for an answer.
TEST(SitesTrayMenu, ANoteWithoutATrayOpensABoxThatDoesNotWait) {
    CMonitorDlg dlg;
    dlg.ShowNote("sites: the folder 'my shop' of htdocs/ is not served");
    EXPECT_EQ(dlg.LastNote(),
              QStringLiteral("sites: the folder 'my shop' of htdocs/ is not served"));
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible())
            box = b;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("'my shop'")));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    box->close();
}

} // namespace
} // namespace hvx

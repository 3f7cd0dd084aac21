// The tray icon class: it only shows the controller's menu and passes on what the user did.
#include "ui/monitor/CSystemTray.h"
#include "core/monitor/MonitorCommands.h"
#include "ui/monitor/CMonitorDlg.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CFlatMenuStyle.h"
#include "ui/toolkit/CommandImages.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

QImage IconImage(const QIcon& icon, int side) {
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The badge over the program icon differs for each of the four states, in its colours
// (a dot per server: green running, grey not; one red dot for a failure), while the rest
// of the program icon is left as it is; the tooltip is the one the controller sent.
TEST(SystemTray, TheBadgeOverTheProgramIconShowsEachStateAndTheTooltipNamesThem) {
    const QIcon program = ResourceIcon(kIconProgram);
    ASSERT_FALSE(program.isNull());
    CSystemTray tray([] { return TrayMenu(); });
    tray.Create(program, "Halvex 5", "", "", 10);
    ASSERT_NE(tray.Icon(), nullptr);
    EXPECT_FALSE(tray.Badge().has_value()) << "no badge before the controller sends one";
    EXPECT_EQ(tray.Icon()->toolTip(), QStringLiteral("Halvex 5"));

    const QColor green(40, 170, 60), grey(150, 150, 150), red(220, 40, 40);
    const struct {
        TrayBadge badge;
        const char* tooltip;
        QColor left, right; // the dots' centres (the left one is under a failure's dot)
    } rows[] = {
        {TrayBadge::BothRunning, "Halvex 5\nApache: Running\nMySQL: Running", green, green},
        {TrayBadge::OneRunning, "Halvex 5\nApache: Running\nMySQL: Stopped", green, grey},
        {TrayBadge::NoneRunning, "Halvex 5\nApache: Stopped\nMySQL: Stopped", grey, grey},
        {TrayBadge::Failure, "Halvex 5\nApache: Stopped - port 80 taken\nMySQL: Stopped", red, red},
    };
    for (const int side : {16, 32}) {
        const QImage base = IconImage(program, side);
        std::vector<QImage> shown;
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << side << " px, " << row.tooltip);
            tray.ShowStatus(row.badge, QString::fromUtf8(row.tooltip));
            EXPECT_EQ(tray.Icon()->toolTip(), QString::fromUtf8(row.tooltip));
            const QImage img = IconImage(tray.Icon()->icon(), side);
            ASSERT_EQ(img.size(), base.size());
            EXPECT_NE(img, base);
            for (const QImage& earlier : shown)
                EXPECT_NE(img, earlier) << "each state looks different";
            shown.push_back(img);
            // The top of the program icon is untouched: it stays recognisable.
            for (int y = 0; y < side / 3; ++y)
                for (int x = 0; x < side; ++x)
                    ASSERT_EQ(img.pixel(x, y), base.pixel(x, y)) << x << "," << y;
            // The dots' colours, at their centres.
            const double d = std::max(6.0, side * 0.38);
            const int cy = static_cast<int>(side - 0.5 - d / 2);
            const int rightX = static_cast<int>(side - 0.5 - d / 2);
            const int leftX = static_cast<int>(side - d - 0.5 - d / 2);
            const auto near = [](QRgb got, const QColor& want) {
                return std::abs(qRed(got) - want.red()) < 40 &&
                       std::abs(qGreen(got) - want.green()) < 40 &&
                       std::abs(qBlue(got) - want.blue()) < 40;
            };
            EXPECT_TRUE(near(img.pixel(rightX, cy), row.right))
                << QColor(img.pixel(rightX, cy)).name().toStdString();
            if (row.badge != TrayBadge::Failure) {
                EXPECT_TRUE(near(img.pixel(leftX, cy), row.left))
                    << QColor(img.pixel(leftX, cy)).name().toStdString();
            }
        }
    }
}

// A badge and tooltip sent before the icon exists (the window's first frame, a tray that
// appears late) are the ones the icon shows when it is made.
TEST(SystemTray, ABadgeSentBeforeTheIconIsShownWhenItIsMade) {
    const QIcon program = ResourceIcon(kIconProgram);
    CMonitorDlg dlg;
    dlg.SetTrayAvailableCheck([] { return false; });
    dlg.ShowTrayStatus(TrayBadge::Failure, "Halvex 5\nApache: Stopped - why\nMySQL: Running");
    EXPECT_EQ(dlg.Tray().Icon(), nullptr);
    EXPECT_FALSE(dlg.AddTrayIcon("Halvex 5", "Halvex 5", "", 10)) << "no tray here";
    QSystemTrayIcon* icon = dlg.Tray().Icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Halvex 5\nApache: Stopped - why\nMySQL: Running"));
    EXPECT_EQ(IconImage(icon->icon(), 32),
              IconImage(CSystemTray::BadgedIcon(program, TrayBadge::Failure), 32));
    EXPECT_NE(IconImage(icon->icon(), 32), IconImage(program, 32));
}

} // namespace
} // namespace hvx

// The status window as a view: its layout from template 102, its texts from the language
// module, the keys and closes it refuses, and the command ids its controls send.
#include "ui/monitor/CMonitorDlg.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"
#include "ui/monitor/CFlatGroupBox.h"
#include "ui/monitor/DialogUnits.h"
#include "ui/monitor/MonitorTemplate.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/CTaskbarNotifier.h"

#include "TempDir.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace hvx {
namespace {

using test::TempDir;

// Loads module `lang` from the bundle as the process's resource module.
void UseLanguage(const TempDir& dir, const std::string& lang) {
    // The module is copied from the bundle's source tree into the temporary directory, beside an
    // ini whose LANG key names it, so the loader finds both in one place.
    std::ifstream src(std::string(HALVEX_BUNDLE_SRC) + "/lang/" + lang + ".lng", std::ios::binary);
    dir.Write(lang + ".lng", std::string(std::istreambuf_iterator<char>(src), {}));
    dir.Write("Halvex5.ini", "[Halvex]\nLANG=" + lang + "\n");
    SetLangInstallDir(dir.Path());
    // Discards every message, so a failed load shows up only through the assertions below.
    struct Sink : MessageSink {
        void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}
    } sink;
    std::string chosen;
    ASSERT_TRUE(LoadLanguageModule(dir.Path(), "C", chosen, sink));
    // The chosen module must be the one asked for, so a fallback to another language fails here
    // instead of passing unnoticed.
    ASSERT_EQ(chosen, lang);
}

// Tries button, label and group box in turn; any other widget gives a marker text, so a comparison
// against it fails with a readable value.
QString TextOf(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return QStringLiteral("<no text>");
}

class MonitorDlg : public ::testing::Test {
protected:
    // Loaded once for the whole suite; a test that switches language loads this module again
    // before it ends, so the tests after it see the same texts.
    static void SetUpTestSuite() { UseLanguage(s_dir, "LANG_KR"); }

    void Show(CMonitorDlg& dlg) {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }

    // Static so its files outlive every test while the loaded module is in use.
    static TempDir s_dir;
};
TempDir MonitorDlg::s_dir{"halvex-monitor-ui"};

TEST_F(MonitorDlg, ControlsStandWhereTheTemplatePutsThemInDialogUnitsOfItsFont) {
    CMonitorDlg dlg;
    const DialogUnits du(dlg.font());
    EXPECT_EQ(dlg.font().pointSize(), 8);
    // The expected size is worked out from the template's units with the dialog's own font, so it
    // holds whatever that font's metrics are.
    EXPECT_EQ(dlg.size(), QSize(du.X(238), du.Y(182)));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "a dialog of fixed size";
    int withId = 0;
    // Controls without an id cannot be found through Control and are looked up by object name, "c"
    // followed by their key.
    for (const MonitorTemplate::Control& c : MonitorTemplate::kControls) {
        const QWidget* w =
            c.id != 0 ? dlg.Control(c.id)
                      : dlg.findChild<QWidget*>(QStringLiteral("c%1").arg(QLatin1String(c.key)));
        ASSERT_NE(w, nullptr) << c.key;
        EXPECT_EQ(w->geometry(), du.Rect(c.x, c.y, c.width, c.height)) << c.key;
        withId += c.id != 0;
    }
    // The count of template controls that carry a nonzero id.
    EXPECT_EQ(withId, 19);
    // The conversion itself: x by a quarter of the average width, y by an eighth of the
    // height, edges rounded.
    EXPECT_EQ(du.Rect(122, 48, 50, 16),
              QRect(QPoint((122 * du.BaseX() + 2) / 4, (48 * du.BaseY() + 4) / 8),
                    QPoint((172 * du.BaseX() + 2) / 4 - 1, (64 * du.BaseY() + 4) / 8 - 1)));
    // Kinds: eight hover buttons (7 the default), two check boxes, three flat frames.
    for (int id : {2, 3, 4, 5, 6, 7, 8, 9}) {
        auto* b = qobject_cast<CHoverButton*>(dlg.Control(id));
        ASSERT_NE(b, nullptr) << id;
        // Of the eight buttons only the one whose id equals kCommandHide may be the default.
        EXPECT_EQ(b->isDefault(), id == kCommandHide) << id;
    }
    for (int id : {1043, 1044})
        EXPECT_NE(qobject_cast<QCheckBox*>(dlg.Control(id)), nullptr) << id;
    for (int id : {1004, 1005, 1006})
        EXPECT_NE(qobject_cast<CFlatGroupBox*>(dlg.Control(id)), nullptr) << id;
    // The banner fills its rectangle; the frames' titles clear the check boxes on them.
    const auto* banner = qobject_cast<QLabel*>(dlg.Control(kControlBanner));
    ASSERT_NE(banner, nullptr);
    // The banner's picture has exactly the label's size.
    EXPECT_EQ(banner->pixmap().size(), banner->size());
    for (auto [group, check] : {std::pair{1004, 1043}, std::pair{1005, 1044}}) {
        const auto* g = qobject_cast<CFlatGroupBox*>(dlg.Control(group));
        // TitleRect is in the group box's own coordinates; moved by the box's position it is in
        // the dialog's coordinates, the same ones the check box geometry uses.
        const QRect title = g->TitleRect().translated(g->pos());
        EXPECT_FALSE(title.intersects(dlg.Control(check)->geometry())) << group;
        EXPECT_TRUE(g->geometry().contains(title)) << group;
    }
}

// The first window needs only the program's own pictures, decoded at build time: reading an
// icon from a file would load every image format plugin (SVG with its library, JPEG, GIF,
// ICO) before the window shows. Run in a process of its own, where nothing loaded them first.
TEST_F(MonitorDlg, TheWindowShowsWithoutLoadingAnyImageFormatPlugin) {
    // The threadsafe style runs the test binary again for the death test instead of forking, so
    // the child starts without any plugin that earlier tests in this process loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Collects the mapped files whose path holds an imageformats directory, taking the path as the
    // last space-separated field of each line of the Linux process map.
    const auto pluginsLoaded = [] {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        std::string found;
        while (std::getline(maps, line))
            if (line.find("/imageformats/") != std::string::npos)
                found += line.substr(line.rfind(' ') + 1) + "\n";
        return found;
    };
    // Exit codes tell the cases apart: 2 plugins already loaded before the window, 3 the window
    // never exposed, 1 plugins loaded while showing it (their paths written to stderr). _Exit ends
    // the child at once, without destructors or atexit handlers.
    EXPECT_EXIT(
        {
            if (!pluginsLoaded().empty()) {
                std::fputs("loaded before the window was made\n", stderr);
                std::_Exit(2);
            }
            CMonitorDlg dlg;
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                std::_Exit(3);
            dlg.grab(); // paints the banner and the icons
            const std::string loaded = pluginsLoaded();
            std::fputs(loaded.c_str(), stderr);
            std::_Exit(loaded.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MonitorDlg, TextsComeFromTheCurrentLanguageModule) {
    struct Case {
        const char* lang;
        const char* apacheGroup;
        const char* stateLabel;
        const char* update;
        const char* settings;
        const char* hide;
        const char* halvexnet;
    };
    // The MySQL frame and the service-mode box are expected to read the same in both modules, so
    // they are checked against constants below.
    const Case cases[] = {
        {"LANG_KR", "Apache Server", "서버상태 : ", "업데이트", "환경설정", "숨기기",
         "HALVEXNET DDNS 서비스"},
        {"LANG_EN", "Apache Server", "Status : ", "Update", "Settings", "Hide",
         "HALVEXNET DDNS Service"},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so the two modules and their ini files do not share
        // one.
        TempDir dir("halvex-monitor-lang");
        UseLanguage(dir, c.lang);
        CMonitorDlg dlg;
        EXPECT_EQ(TextOf(dlg.Control(1004)), QString::fromUtf8(c.apacheGroup)) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(1005)), QStringLiteral("MySQL Server")) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(1043)), QStringLiteral("NT Service Mode")) << c.lang;
        // Both servers' state labels carry the same text.
        EXPECT_EQ(dlg.StateLabel(true)->text(), QString::fromUtf8(c.stateLabel)) << c.lang;
        EXPECT_EQ(dlg.StateLabel(false)->text(), QString::fromUtf8(c.stateLabel)) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(8)), QString::fromUtf8(c.update)) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(9)), QString::fromUtf8(c.update)) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(4)), QString::fromUtf8(c.settings)) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(7)), QString::fromUtf8(c.hide)) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(1003)), QString::fromUtf8(c.halvexnet)) << c.lang;
        // What the controller sets arrives as it is.
        dlg.SetWindowTitle(LoadLangString(104));
        dlg.SetServerButtons(MonitorServer::Apache, LoadLangString(111), LoadLangString(113));
        dlg.ShowServerState(MonitorServer::Apache, Stopped, LoadLangString(110));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Halvex 5"));
        EXPECT_EQ(TextOf(dlg.Control(2)), QString::fromUtf8(LoadLangString(111))) << c.lang;
        EXPECT_EQ(TextOf(dlg.Control(1001)), QString::fromUtf8(LoadLangString(110))) << c.lang;
    }
    // UseLanguage changed the process-wide module and install directory, so the suite's module is
    // loaded again for the tests after this one.
    UseLanguage(s_dir, "LANG_KR");
}

TEST_F(MonitorDlg, EscapeAltF4AndTheCloseBoxLeaveTheWindowAsItIs) {
    CMonitorDlg dlg;
    QSignalSpy commands(&dlg, &CMonitorDlg::commandIssued);
    Show(dlg);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint) << "no close box to press";
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Window) << "listed in the taskbar";
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(dlg.Control(2), Qt::Key_Escape);
    QTest::keyClick(dlg.Control(1043), Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(dlg.Control(7), Qt::Key_F4, Qt::AltModifier);
    // reject is called directly as well, beside the key presses above.
    dlg.reject();
    // The window manager's close (close box, Alt+F4) arrives as a spontaneous close.
    QCloseEvent wmClose;
    // Marked as coming from the window system and delivered straight to event(), so the test reads
    // the accept flag the dialog left on it: refused.
    QSpontaneKeyEvent::setSpontaneous(&wmClose);
    // Cast to QObject because event() is public there; the virtual call still reaches the dialog's
    // own handler.
    static_cast<QObject&>(dlg).event(&wmClose);
    EXPECT_FALSE(wmClose.isAccepted());
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(commands.count(), 0) << "none of it is a command";
    EXPECT_FALSE(dlg.IsQuitting());
    // The application's own close on quitting goes through.
    QCloseEvent appClose;
    static_cast<QObject&>(dlg).event(&appClose);
    EXPECT_TRUE(appClose.isAccepted());
}

// A state that does not fit its place (a server's note after it) is cut with an ellipsis
// and given whole in the tooltip; one that fits is shown as it is, without a tooltip.
TEST_F(MonitorDlg, AStateTooWideForItsPlaceIsCutAndWholeInItsTooltip) {
    CMonitorDlg dlg;
    // The state label is found by object name, "c" followed by the control's number.
    auto* label = dlg.findChild<QLabel*>(QStringLiteral("c%1").arg(kControlMysqlState));
    ASSERT_NE(label, nullptr);
    const std::string longer =
        "Stopping (Dumping buffer pool page 1/165 while the server saves what it holds)";
    dlg.ShowServerState(MonitorServer::Mysql, Stopping, longer);
    // U+2026 is the horizontal ellipsis character.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Stop")));
    // The cut text fits the label's width in the label's own font.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(label->toolTip().toStdString(), longer);

    // A state that fits also clears the tooltip the earlier, longer state left.
    dlg.ShowServerState(MonitorServer::Mysql, Stopped, "Stopped");
    EXPECT_EQ(label->text(), QStringLiteral("Stopped"));
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(MonitorDlg, EveryButtonAndCheckBoxSendsItsIdAndShowsOnlyWhatItIsTold) {
    CMonitorDlg dlg;
    QSignalSpy commands(&dlg, &CMonitorDlg::commandIssued);
    Show(dlg);
    // Clicked in this order; the signals must arrive in the same order, one per click.
    const int ids[] = {2, 3, 5, 6, 8, 9, 4, 7, 1043, 1044};
    for (int id : ids)
        QTest::mouseClick(dlg.Control(id), Qt::LeftButton, {},
                          id > 1000 ? QPoint(6, dlg.Control(id)->height() / 2) : QPoint());
    ASSERT_EQ(commands.count(), static_cast<int>(std::size(ids)));
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(commands[static_cast<int>(i)][0].toInt(), ids[i]);
    // A click does not tick the box by itself: the controller says what it shows.
    auto* apacheMode = qobject_cast<QCheckBox*>(dlg.Control(1043));
    // Still unchecked after its click: the box shows only what ShowServiceMode sets.
    EXPECT_FALSE(apacheMode->isChecked());
    dlg.ShowServiceMode(MonitorServer::Apache, true);
    EXPECT_TRUE(apacheMode->isChecked());
    EXPECT_EQ(commands.count(), static_cast<int>(std::size(ids))) << "ShowServiceMode is no click";
    // Disabled controls send nothing.
    dlg.EnableRestart(MonitorServer::Apache, false);
    dlg.EnableServiceMode(MonitorServer::Mysql, false);
    // Both controls were disabled just above, so neither click may send a command.
    QTest::mouseClick(dlg.Control(3), Qt::LeftButton);
    QTest::mouseClick(dlg.Control(1044), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(commands.count(), static_cast<int>(std::size(ids)));
    // Enter runs the default button, Hide.
    dlg.Control(1043)->setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    ASSERT_EQ(commands.count(), static_cast<int>(std::size(ids)) + 1);
    EXPECT_EQ(commands.last()[0].toInt(), kCommandHide);
}

// Builds the menu as a controller would send it: the console item (144) is always disabled, the
// other three follow apacheRunning.
MonitorMenu ContextMenu(bool apacheRunning) {
    MonitorMenu menu;
    menu.menuId = kMenuContext;
    menu.title = "popup";
    for (auto [id, text] :
         {std::pair{169, "My HomePage"}, std::pair{140, "Halvex Admin Page"},
          std::pair{145, "MySQL Admin (phpMyAdmin)"}, std::pair{144, "MySQL Console"}}) {
        MonitorMenuItem item;
        item.command = id;
        item.text = text;
        item.enabled = id == 144 ? false : apacheRunning;
        item.iconId = MenuIconForCommand(id);
        menu.items.push_back(item);
    }
    return menu;
}

TEST_F(MonitorDlg, ContextMenuShowsTheControllersMenuAndSendsTheChosenCommand) {
    CMonitorDlg dlg;
    QSignalSpy commands(&dlg, &CMonitorDlg::commandIssued);
    // The source is called when the menu opens, so the menu reflects the controller's state at
    // that moment.
    dlg.SetContextMenuSource([] { return ContextMenu(true); });
    Show(dlg);
    QStringList seen;
    std::vector<bool> enabled;
    bool hadIcon = false;
    // The checks on the open menu run from a zero-delay timer because sendEvent does not return
    // until the menu closes, as the checks after it rely on.
    QTimer::singleShot(0, &dlg, [&] {
        QMenu* menu = dlg.OpenContextMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(qobject_cast<CFlatMenu*>(menu), nullptr);
        for (QAction* a : menu->actions()) {
            seen << a->text();
            enabled.push_back(a->isEnabled());
        }
        hadIcon = !menu->actions().first()->icon().isNull();
        // trigger sends the command; close then ends the menu so sendEvent returns.
        menu->actions().at(1)->trigger(); // "Halvex Admin Page"
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 60),
                            dlg.mapToGlobal(QPoint(20, 60)));
    QApplication::sendEvent(&dlg, &event);
    EXPECT_EQ(seen, QStringList({"My HomePage", "Halvex Admin Page", "MySQL Admin (phpMyAdmin)",
                                 "MySQL Console"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(hadIcon) << "picture 176 beside My HomePage";
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][0].toInt(), kCommandAdminPage);
    // Once closed, no menu is left open.
    EXPECT_EQ(dlg.OpenContextMenu(), nullptr);

    // Dismissed without a choice: nothing.
    QTimer::singleShot(0, &dlg, [&] { dlg.OpenContextMenu()->close(); });
    // Closing without a choice sends no command.
    dlg.ShowContextMenu(dlg.mapToGlobal(QPoint(20, 60)));
    EXPECT_EQ(commands.count(), 1);
}

TEST_F(MonitorDlg, NotifiersTakeTheLookTheyAreGivenAndReportClicks) {
    CMonitorDlg dlg;
    QSignalSpy clicks(&dlg, &CMonitorDlg::notifierClicked);
    // Before CreateNotifiers has been given a look there is no notifier to return.
    EXPECT_EQ(dlg.Notifier(MonitorNotifier::Dnip), nullptr) << "no look given yet";
    dlg.CreateNotifiers(NotifierLook{});
    dlg.CreateNotifiers(NotifierLook{}); // a second call makes no more
    // Made on first use, not before the window's first frame.
    EXPECT_TRUE(dlg.findChildren<CTaskbarNotifier*>().empty());
    ASSERT_NE(dlg.Notifier(MonitorNotifier::Update), nullptr);
    EXPECT_EQ(dlg.findChildren<CTaskbarNotifier*>().size(), 1);
    for (MonitorNotifier which :
         {MonitorNotifier::Halvexnet, MonitorNotifier::Dnip, MonitorNotifier::Update}) {
        CTaskbarNotifier* n = dlg.Notifier(which);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Skin().size(), QSize(180, 100));
        // QRect from two points includes both corners: for 180 by 100 the text area ends at 180 -
        // 10 - 1 = 169 and 100 - 10 - 1 = 89.
        EXPECT_EQ(n->TextArea(), QRect(QPoint(11, 20), QPoint(169, 89)))
            << "from (11, 20) to (width - 10, height - 10), right and bottom excluded";
        EXPECT_EQ(n->CurrentFont().family(), QStringLiteral("Arial"));
        EXPECT_EQ(n->CurrentTextColour(), MakeRgb(0, 0, 0));
        EXPECT_FALSE(n->CurrentFont().underline());
    }
    EXPECT_EQ(dlg.findChildren<CTaskbarNotifier*>().size(), 3);
    dlg.PopupNotifier(MonitorNotifier::Dnip, "DNIPNET update completed", 500, 3000, 500);
    CTaskbarNotifier* dnip = dlg.Notifier(MonitorNotifier::Dnip);
    EXPECT_EQ(dnip->Text(), QStringLiteral("DNIPNET update completed"));
    EXPECT_TRUE(dnip->isVisible());
    // Popping up one notifier leaves the others hidden.
    EXPECT_FALSE(dlg.Notifier(MonitorNotifier::Update)->isVisible());
    // A click inside the shown popup is reported once through the dialog's notifierClicked.
    QTest::mouseClick(dnip, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 1);
}

// The tray icon is docked after the window's first frame, not before it; a window kept
// hidden gets it on the first pass of the event loop; one removed meanwhile never comes.
TEST_F(MonitorDlg, TheTrayIconComesAfterTheFirstFrame) {
    CMonitorDlg shown;
    // The check is replaced so the test does not depend on whether the platform has a tray.
    shown.SetTrayAvailableCheck([] { return true; });
    // Accepted, yet the icon is not made until after the window's first frame.
    EXPECT_TRUE(shown.AddTrayIcon("Halvex 5", "Halvex 5", "In the tray", 10));
    EXPECT_EQ(shown.Tray().Icon(), nullptr);
    shown.show();
    EXPECT_EQ(shown.Tray().Icon(), nullptr) << "made before the first frame";
    // Polled for up to ten seconds, processing events each time, since the icon is made from a
    // later pass of the event loop.
    EXPECT_TRUE(test::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return shown.Tray().Icon() != nullptr;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(shown.Tray().Icon()->toolTip(), QStringLiteral("Halvex 5"));

    CMonitorDlg hidden;
    hidden.SetTrayAvailableCheck([] { return true; });
    EXPECT_TRUE(hidden.AddTrayIcon("Halvex 5", "Halvex 5", "In the tray", 10));
    // One pass of the event loop is enough for a window never shown.
    QCoreApplication::processEvents();
    EXPECT_NE(hidden.Tray().Icon(), nullptr);

    CMonitorDlg removed;
    removed.SetTrayAvailableCheck([] { return true; });
    EXPECT_TRUE(removed.AddTrayIcon("Halvex 5", "Halvex 5", "In the tray", 10));
    // Removed before the first frame; the 100 ms wait below gives a pending creation the chance to
    // happen if it was not cancelled.
    removed.RemoveTrayIcon();
    removed.show();
    QTest::qWait(100);
    EXPECT_EQ(removed.Tray().Icon(), nullptr);
}

// The update popup is not drawn over an open tray menu: it waits until the menu is closed.
TEST_F(MonitorDlg, APopupWaitsUntilTheOpenTrayMenuIsClosed) {
    CMonitorDlg dlg;
    dlg.CreateNotifiers(NotifierLook{});
    dlg.SetTrayMenuSource([] { return ContextMenu(true); });
    dlg.Tray().ShowMenu(QPoint(300, 300));
    ASSERT_NE(dlg.Tray().Menu(), nullptr);
    ASSERT_TRUE(dlg.Tray().Menu()->isVisible());
    CTaskbarNotifier* update = dlg.Notifier(MonitorNotifier::Update);
    dlg.PopupNotifier(MonitorNotifier::Update, "new release", 500, 3000, 500);
    // This pass of the event loop would have shown the popup had nothing held it back.
    QCoreApplication::processEvents();
    EXPECT_FALSE(update->isVisible()) << "drawn over the open menu";
    dlg.Tray().Menu()->close();
    // Closing the menu lets the waiting popup show, with the text it was given.
    EXPECT_TRUE(test::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return update->isVisible();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(update->Text(), QStringLiteral("new release"));
}

// A service-mode box that cannot be used says why under the mouse, disabled as it is.
TEST_F(MonitorDlg, ServiceModeBoxesShowTheTipTheyAreGiven) {
    CMonitorDlg dlg;
    for (const auto& [server, id] :
         {std::pair{MonitorServer::Apache, 1043}, std::pair{MonitorServer::Mysql, 1044}}) {
        // Disabled first, then given its tip, which stays on the disabled box.
        dlg.EnableServiceMode(server, false);
        dlg.SetServiceModeTip(server, "서비스 관리자가 없습니다");
        auto* box = qobject_cast<QCheckBox*>(dlg.Control(id));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->toolTip(), QStringLiteral("서비스 관리자가 없습니다"));
    }
}

TEST_F(MonitorDlg, WithoutATrayTheIconReportsFailureAndShowsNoBalloon) {
    // The offscreen platform has no notification area, like a desktop without a panel.
    CMonitorDlg dlg;
    // No tray check is set here and the platform has no tray, so docking fails, yet the tray
    // object is kept.
    EXPECT_FALSE(dlg.AddTrayIcon("Halvex 5", "Halvex 5", "Halvex 5 Monitor", 10));
    EXPECT_FALSE(dlg.Tray().BalloonShown());
    EXPECT_TRUE(dlg.Tray().IsCreated()) << "kept, to dock when a tray appears";
    dlg.RemoveTrayIcon();
    EXPECT_FALSE(dlg.Tray().IsCreated());
}

TEST_F(MonitorDlg, QuitEndsTheEventLoopEvenWhenAskedBeforeItRuns) {
    CMonitorDlg dlg;
    // Asked before the event loop runs: exec must still return at once with this code instead of
    // running on.
    dlg.Quit(3);
    EXPECT_TRUE(dlg.IsQuitting());
    EXPECT_EQ(QApplication::exec(), 3);
}

} // namespace
} // namespace hvx

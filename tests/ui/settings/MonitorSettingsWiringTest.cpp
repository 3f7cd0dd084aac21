// The monitor window's settings button and its settings sheet and PHP extension dialog: the sheet
// writes its pages when it closes, and the dialog's request for an Apache restart leaves the window
// as a command like a button's.
#include "ui/monitor/CMonitorDlg.h"

#include "core/config/ProfileStore.h"
#include "core/settings/SettingsCommands.h"

#include "SettingsUiFakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Runs `open` and closes whatever modal dialog it opened, with the button named `button`
// or else by Escape; returns that dialog's name.
template <typename Open> QString RunAndClose(Open open, const QString& button = QString()) {
    QString opened;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = modal->objectName();
            if (auto* b = button.isEmpty() ? nullptr : modal->findChild<QAbstractButton*>(button))
                b->click();
            else
                modal->reject();
        }
    });
    closer.start();
    open();
    return opened;
}

TEST(MonitorSettingsWiring, SettingsCommandsOpenTheSheetAndTheExtensionDialog) {
    test::SettingsFiles files;
    test::UiDeps ui{files.Install()};
    CMonitorDlg window;
    EXPECT_FALSE(window.SettingsEnabled()) << "without the system services the commands stay off";
    window.EnableSettings(files.Install(), ui.processes, ui.shell, ui.autostart);
    ASSERT_TRUE(window.SettingsEnabled());

    // The window's settings button leaves the window as command 4, which the controller
    // (like the tray's 132) turns into OpenSettingsSheet(0): MonitorCommandsTest covers
    // that mapping; here the button's side and the sheet the call opens.
    QSignalSpy commands(&window, &CMonitorDlg::commandIssued);
    auto* settingsButton = window.findChild<QAbstractButton*>(QStringLiteral("c4"));
    ASSERT_NE(settingsButton, nullptr);
    settingsButton->click();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), kCommandSettings);
    // Opened twice: each closing, even with Escape, writes every page again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(files.Ini());
        EXPECT_EQ(RunAndClose([&] { window.OpenSettingsSheet(0); }), "COptionMain");
        EXPECT_EQ(ReadProfileString("DDNS", "DDNS_AUTO_TIME", "", files.Ini()), "60");
    }
    EXPECT_EQ(ui.autostart.calls.size(), 2u);
    EXPECT_EQ(RunAndClose([&] { window.OpenPhpExtensions(); }), "CPHPExtension");
    // Closing the dialog without "Update" asks for no restart.
    EXPECT_EQ(commands.count(), 0);
    // "Update" rewrites the extension lines and asks the monitor to restart Apache.
    EXPECT_EQ(RunAndClose([&] { window.OpenPhpExtensions(); }, QStringLiteral("button1")),
              "CPHPExtension");
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), kCommandRestartApache);
}

} // namespace
} // namespace hvx

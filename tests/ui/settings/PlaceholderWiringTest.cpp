// Commands 4, 132 and 189 of the placeholder main window open the settings sheet and the
// PHP extension dialog, and the sheet writes its pages when it closes.
#include "ui/app/MonitorPlaceholderWindow.h"

#include "core/common/MessageSink.h"
#include "core/config/ProfileStore.h"
#include "core/settings/SettingsCommands.h"

#include "SettingsUiFakes.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace hvx {
namespace {

class NoMessages : public MessageSink {
public:
    void ShowMessage(std::string_view, std::string_view, MessageIcon) override {}
};

// Runs `command` and closes whatever modal dialog it opened; returns that dialog's name.
QString RunAndClose(MonitorPlaceholderWindow& window, int command) {
    QString opened;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = modal->objectName();
            modal->reject();
        }
    });
    closer.start();
    window.OnCommand(command);
    return opened;
}

TEST(PlaceholderWiring, SettingsCommandsOpenTheSheetAndTheExtensionDialog) {
    test::SettingsFiles files;
    test::UiDeps ui{files.Install()};
    NoMessages messages;
    MonitorPlaceholderWindow window(files.Install(), messages);
    window.show();
    // Without the system services the commands stay off.
    EXPECT_FALSE(window.SettingsEnabled());
    window.EnableSettings(ui.processes, ui.shell, ui.autostart);
    ASSERT_TRUE(window.SettingsEnabled());

    for (int command : {kCommandOpenSettings, kCommandServerSettings}) {
        std::filesystem::remove(files.Ini());
        EXPECT_EQ(RunAndClose(window, command), "COptionMain") << command;
        // Closed with Escape, the sheet still wrote every page.
        EXPECT_EQ(ReadProfileString("DDNS", "DDNS_AUTO_TIME", "", files.Ini()), "60") << command;
    }
    EXPECT_EQ(RunAndClose(window, kCommandPhpExtensions), "CPHPExtension");
    EXPECT_EQ(ui.autostart.calls.size(), 2u);
}

} // namespace
} // namespace hvx

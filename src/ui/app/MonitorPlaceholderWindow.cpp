/*
 * A small window stands in for the monitor window, showing a title, the install folder and a
 * settings button; a right-click pops up the tray menu from the language module. Commands from the
 * button and the menu go through OnCommand. Once EnableSettings has supplied the dependencies,
 * OnCommand can open the settings sheet or the PHP extension dialog. It can also bring the window
 * forward, and it passes any other command to the language switch, quitting the application when
 * that switch reports true.
 */
#include "ui/app/MonitorPlaceholderWindow.h"

#include "core/app/CMonitorApp.h"
#include "core/app/LanguageSwitch.h"
#include "core/lang/LangModule.h"
#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"
#include "core/settings/SettingsCommands.h"
#include "core/settings/SettingsDeps.h"
#include "core/settings/SteadyClock.h"
#include "ui/settings/COptionMain.h"
#include "ui/settings/CPHPExtension.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/CommandImages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace hvx {

namespace {

// Adds the entries of a language module's menu to `menu`, only the language commands
// being live here.
void AddMenuEntries(CFlatMenu* menu, const std::vector<MenuEntry>& entries,
                    MonitorPlaceholderWindow* w) {
    // Walks the module's menu tree and recurses into popups, so submenus keep their nesting.
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::Popup:
            AddMenuEntries(menu->AddSubMenu(QString::fromStdString(e.text)), e.children, w);
            break;
        case MenuEntry::Kind::Item: {
            const int id = static_cast<int>(e.id);
            QAction* a = menu->AddCommand(id, QString::fromStdString(e.text));
            if (e.isDefault)
                menu->setDefaultAction(a);
            // Only language commands, show-monitor and, after EnableSettings, the two settings
            // commands are enabled; every other item is shown greyed out.
            a->setEnabled(FindLanguageCommand(id) || id == CMonitorApp::kCommandShowMonitor ||
                          (w->SettingsEnabled() &&
                           (id == kCommandServerSettings || id == kCommandPhpExtensions)));
            // Each item passes its own id to OnCommand.
            QObject::connect(a, &QAction::triggered, w, [w, id] { w->OnCommand(id); });
            break;
        }
        }
    }
}

} // namespace

MonitorPlaceholderWindow::MonitorPlaceholderWindow(std::string installDir, MessageSink& messages,
                                                   QWidget* parent)
    : QWidget(parent), m_installDir(std::move(installDir)), m_messages(messages) {
    setWindowTitle(QString::fromUtf8(LoadLangString(104)));
    setObjectName(QStringLiteral("HalvexMainWindow"));
    setWindowIcon(ResourceIcon(128));
    EnableFlatMenus(this, true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8(LoadLangString(116)), this);
    title->setObjectName(QStringLiteral("title"));
    auto* dir = new QLabel(QString::fromStdString(m_installDir), this);
    dir->setObjectName(QStringLiteral("installDir"));
    dir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    layout->addWidget(dir);
    // The monitor window's settings button (command 4), live once settings are enabled.
    m_settingsButton =
        new CHoverButton(QString::fromStdString(ResourceModule().DialogText(102, "4")), this);
    m_settingsButton->setObjectName(QStringLiteral("button4"));
    // Stays disabled until EnableSettings provides what the settings sheet needs.
    m_settingsButton->setEnabled(false);
    connect(m_settingsButton, &QPushButton::clicked, this,
            [this] { OnCommand(kCommandOpenSettings); });
    layout->addWidget(m_settingsButton, 0, Qt::AlignRight);
    resize(360, 150);
}

MonitorPlaceholderWindow::~MonitorPlaceholderWindow() = default;

void MonitorPlaceholderWindow::EnableSettings(Processes& processes, Shell& shell,
                                              Autostart& autostart) {
    // The clock is created first because SettingsDeps is given a reference to it, so it must exist
    // for as long as m_settings does.
    m_clock = std::make_unique<SteadyClock>();
    // Command 3 (restart Apache) has no server to act on here; the monitor window does.
    m_settings = std::make_unique<SettingsDeps>(
        SettingsDeps{m_installDir, processes, shell, autostart, *m_clock,
                     [this](int command) { OnCommand(command); }});
    m_settingsButton->setEnabled(true);
}

void MonitorPlaceholderWindow::OnCommand(int command) {
    // Before EnableSettings, these commands fall through to SwitchLanguage below.
    if (m_settings && (command == kCommandOpenSettings || command == kCommandServerSettings)) {
        RunSettingsSheet(this, *m_settings, 0);
        return;
    }
    if (m_settings && command == kCommandPhpExtensions) {
        // The dialog's restart request comes back through OnCommand; no branch here takes that
        // command, so it reaches SwitchLanguage.
        RunPhpExtensionDialog(this, *m_settings, [this] { OnCommand(kCommandRestartApache); });
        return;
    }
    if (command == CMonitorApp::kCommandShowMonitor) {
        showNormal();
        raise();
        activateWindow();
        return;
    }
    // When SwitchLanguage returns true, the event loop ends with exit code 0.
    if (SwitchLanguage(command, m_installDir, m_messages))
        QApplication::exit(0);
}

void MonitorPlaceholderWindow::contextMenuEvent(QContextMenuEvent* event) {
    // If the module has no such menu, a right-click shows nothing.
    const std::vector<MenuEntry>* tray = ResourceModule().Menu(139);
    if (!tray)
        return;
    CFlatMenu menu(this);
    AddMenuEntries(&menu, *tray, this);
    // exec blocks until the menu closes; the menu lives on the stack and is destroyed afterwards.
    menu.exec(event->globalPos());
}

} // namespace hvx

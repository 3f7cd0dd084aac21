#pragma once

#include "core/monitor/MonitorMenu.h"
#include "core/monitor/MonitorView.h"
#include "core/settings/SettingsDeps.h"
#include "core/settings/SteadyClock.h"
#include "ui/monitor/CSystemTray.h"
#include "ui/toolkit/QtMessageSink.h"

#include <QDialog>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QCheckBox;
class QLabel;

namespace hvx {

class Autostart;
class CFlatGroupBox;
class CHoverButton;
class CTaskbarNotifier;
class Processes;
class Shell;
class TimerHost;

// The monitor's status window (dialog template 102) and the view of CMonitorController.
// It lays the template out in dialog units of its font, shows what the controller tells
// it and forwards every user action as a command id: the eight buttons and two check
// boxes, the context menu (190), the tray icon and its menu (139). Neither Escape nor
// Alt+F4 nor the window manager's close box closes it; it ends only through Quit.
class CMonitorDlg : public QDialog, public MonitorView {
    Q_OBJECT
public:
    // `notifierTimers` drives the notifiers' slides (default: Qt timers of their own).
    explicit CMonitorDlg(QWidget* parent = nullptr, TimerHost* notifierTimers = nullptr);
    ~CMonitorDlg() override;

    // What a right click shows in the window (menu 190) and on the tray icon (menu 139),
    // built when the menu opens.
    using MenuSource = std::function<MonitorMenu()>;
    void SetContextMenuSource(MenuSource source) { m_contextMenu = std::move(source); }
    void SetTrayMenuSource(MenuSource source) { m_trayMenu = std::move(source); }

    // MonitorView
    void ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) override;
    void SetWindowTitle(const std::string& text) override;
    void ShowServerState(MonitorServer server, ServerState state, const std::string& text) override;
    void SetServerButtons(MonitorServer server, const std::string& startStop,
                          const std::string& restart) override;
    void EnableStartStop(MonitorServer server, bool enabled) override;
    void EnableRestart(MonitorServer server, bool enabled) override;
    void ShowServiceMode(MonitorServer server, bool on) override;
    void EnableServiceMode(MonitorServer server, bool enabled) override;
    void SetServiceModeTip(MonitorServer server, const std::string& tip) override;
    void ShowAccountStatus(MonitorAccount account, const std::string& text) override;
    void ShowVersion(const std::string& text) override;
    void ShowWindow() override;
    void HideWindow() override;
    void MinimizeWindow() override;
    bool AddTrayIcon(const std::string& tooltip, const std::string& balloonTitle,
                     const std::string& balloonText, int balloonSeconds) override;
    void RemoveTrayIcon() override;
    void ShowTrayStatus(TrayBadge badge, const std::string& tooltip) override;
    void CreateNotifiers(const NotifierLook& look) override;
    void PopupNotifier(MonitorNotifier which, const std::string& text, unsigned showMs,
                       unsigned stayMs, unsigned hideMs) override;
    void OpenSettingsSheet(int page) override;
    void OpenPhpExtensions() override;
    void Quit(int exitCode) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;

    // Lets commands 4, 132 and 189 open the settings sheet and the PHP extension dialog,
    // with the system services they need; without them those commands say they are not
    // available. A command the dialogs ask for (the Apache restart after "Update") goes
    // out as commandIssued, like a button's.
    void EnableSettings(std::string installDir, Processes& processes, Shell& shell,
                        Autostart& autostart);
    bool SettingsEnabled() const { return m_settings != nullptr; }

    // The widget of a template control by id (buttons, check boxes, labels, group boxes,
    // banner), null for an unknown id; the two unnamed labels by their language keys.
    QWidget* Control(int controlId) const;
    QLabel* StateLabel(bool apache) const;
    CSystemTray& Tray() { return m_tray; }
    // Whether the desktop has a tray now (the toolkit's check unless replaced, for tests).
    void SetTrayAvailableCheck(std::function<bool()> check) { m_trayAvailable = std::move(check); }
    // The notifier, made with its skin on first use (null before CreateNotifiers).
    CTaskbarNotifier* Notifier(MonitorNotifier which);
    bool IsQuitting() const { return m_quitting; }
    // The context menu open now, null when none is.
    QMenu* OpenContextMenu() const { return m_openMenu; }
    // Opens the context menu at a screen position and forwards the chosen command.
    void ShowContextMenu(const QPoint& globalPos);
    // Cancelling (Escape and the like) does nothing here.
    void reject() override;
    // A note the user should see without being stopped by it (a folder of htdocs/ that
    // cannot be a site): a balloon of the tray icon, or a box that does not wait when
    // there is no tray.
    void ShowNote(const std::string& text);
    const QString& LastNote() const { return m_lastNote; }

signals:
    // A button, check box or menu item was used.
    void commandIssued(int command);
    // The tray icon was double-clicked (or activated by a StatusNotifier host).
    void trayActivated();
    // A notifier was clicked.
    void notifierClicked();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void SetLabelText(int controlId, const std::string& text);
    void SetButtonText(int buttonId, const std::string& text);
    void EnableButton(int buttonId, bool enabled);
    void ApplyTexts();
    // The menu open now (the tray menu, the context menu or any other), or null.
    QMenu* OpenMenu() const;
    // Shows the popups that waited for a menu to close, unless one is open (again).
    void ShowPendingPopups();
    // Makes the tray icon that waited for the window's first frame.
    void AddPendingTray();

    struct PendingPopup {
        std::string text;
        unsigned showMs = 0;
        unsigned stayMs = 0;
        unsigned hideMs = 0;
    };

    QtMessageSink m_messages{this};
    TimerHost* m_notifierTimers;
    std::map<int, QWidget*> m_controls; // template controls by id
    QLabel* m_apacheStateLabel = nullptr;
    QLabel* m_mysqlStateLabel = nullptr;
    MenuSource m_contextMenu;
    MenuSource m_trayMenu;
    CSystemTray m_tray{[this] { return m_trayMenu ? m_trayMenu() : MonitorMenu{}; }};
    // Made on first use: a window that never pops one up never loads the skins.
    std::optional<NotifierLook> m_notifierLook;
    std::array<CTaskbarNotifier*, 3> m_notifiers{};
    // A popup waits while a menu is open: drawn over it, it would hide the menu's items.
    std::map<MonitorNotifier, PendingPopup> m_pendingPopups;
    // The tray icon asked for before the window's first frame: made right after it (or at
    // once when the window is not shown), as docking it costs more than the window itself.
    struct PendingTray {
        QString tooltip, balloonTitle, balloonText;
        int balloonSeconds = 0;
    };
    std::optional<PendingTray> m_pendingTray;
    bool m_firstFrameDone = false;
    std::function<bool()> m_trayAvailable;
    QMenu* m_openMenu = nullptr;
    bool m_quitting = false;
    QString m_lastNote;
    SteadyClock m_clock;
    std::unique_ptr<SettingsDeps> m_settings;
};

} // namespace hvx

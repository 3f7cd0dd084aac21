#include "ui/monitor/CMonitorDlg.h"

#include "core/lang/LanguageStartup.h"
#include "core/monitor/MonitorCommands.h"
#include "ui/monitor/CFlatGroupBox.h"
#include "ui/monitor/CZoomOutline.h"
#include "ui/monitor/DialogUnits.h"
#include "ui/monitor/FlatMenuBuilder.h"
#include "ui/monitor/MonitorTemplate.h"
#include "ui/settings/COptionMain.h"
#include "ui/settings/CPHPExtension.h"
#include "ui/toolkit/BuiltInImage.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/CTaskbarNotifier.h"
#include "ui/toolkit/CommandImages.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace hvx {

namespace {

// How long a shown window's first frame may keep the tray icon waiting.
constexpr int kTrayAfterFrameLimitMs = 1000;

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsSwallowedKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_F4;
}

std::size_t NotifierIndex(MonitorNotifier which) {
    switch (which) {
    case MonitorNotifier::Halvexnet:
        return 0;
    case MonitorNotifier::Dnip:
        return 1;
    case MonitorNotifier::Update:
        return 2;
    }
    return 0;
}

// The template's font, "MS Shell Dlg" 8: the desktop's dialog face at 8 points.
QFont DialogFont() {
    QFont font = QApplication::font("QDialog");
    font.setPointSize(MonitorTemplate::kFontPoints);
    return font;
}

// The check box of a server's service mode.
int ServiceModeBox(MonitorServer server) {
    return server == MonitorServer::Apache ? kCommandApacheServiceMode : kCommandMysqlServiceMode;
}

} // namespace

CMonitorDlg::CMonitorDlg(QWidget* parent, TimerHost* notifierTimers)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      m_notifierTimers(notifierTimers) {
    // A normal top-level window (not a transient dialog), so the taskbar lists it; the
    // missing close-button hint lets the window manager grey or drop the close box.
    setObjectName(QStringLiteral("HalvexMainWindow"));
    setWindowIcon(ResourceIcon(kIconProgram));
    setFont(DialogFont());
    EnableFlatMenus(this, true);
    BuildControls();
    ApplyTexts();
    connect(&m_tray, &CSystemTray::commandChosen, this, &CMonitorDlg::commandIssued);
    connect(&m_tray, &CSystemTray::activated, this, &CMonitorDlg::trayActivated);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

CMonitorDlg::~CMonitorDlg() {
    m_tray.DeleteIcon();
}

void CMonitorDlg::BuildControls() {
    const DialogUnits du(font());
    setFixedSize(du.X(MonitorTemplate::kWidth), du.Y(MonitorTemplate::kHeight));
    using Kind = MonitorTemplate::Kind;
    for (const MonitorTemplate::Control& c : MonitorTemplate::kControls) {
        const QRect r = du.Rect(c.x, c.y, c.width, c.height);
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Banner: {
            auto* banner = new QLabel(this);
            const QPixmap bitmap = QPixmap::fromImage(BuiltInImage(
                QStringLiteral(":/hvx/bitmaps/%1.png").arg(MonitorTemplate::kBannerBitmap)));
            // The picture fills its rectangle whatever the font makes of the dialog units.
            banner->setPixmap(
                bitmap.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            w = banner;
            break;
        }
        case Kind::Separator: {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            w = line;
            break;
        }
        case Kind::GroupBox: {
            auto* box = new CFlatGroupBox(QString(), this);
            // The service-mode check box lies over the frame's top-left corner; the
            // server's name stands at the other end of the line.
            if (c.id == kControlApacheGroup || c.id == kControlMysqlGroup)
                box->SetTitleSide(Qt::AlignRight);
            w = box;
            break;
        }
        case Kind::CheckBox: {
            auto* box = new QCheckBox(this);
            box->setAutoFillBackground(true); // covers the frame line under its text
            const int id = c.id;
            // A click is only a command: the box shows what the controller then sets
            // (SetCheckBox), so a refused switch leaves it as it was.
            connect(box, &QCheckBox::clicked, this, [this, box, id] {
                box->setChecked(!box->isChecked());
                emit commandIssued(id);
            });
            w = box;
            break;
        }
        case Kind::Label:
        case Kind::CentredLabel: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment((c.kind == Kind::CentredLabel ? Qt::AlignHCenter : Qt::AlignLeft) |
                                Qt::AlignTop);
            w = label;
            if (c.id == 0 && QLatin1String(c.key) == QLatin1String("label.apache_state"))
                m_apacheStateLabel = label;
            if (c.id == 0 && QLatin1String(c.key) == QLatin1String("label.mysql_state"))
                m_mysqlStateLabel = label;
            break;
        }
        case Kind::Button:
        case Kind::DefaultButton: {
            auto* button = new CHoverButton(this);
            button->setDefault(c.kind == Kind::DefaultButton);
            button->setAutoDefault(true);
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { emit commandIssued(id); });
            button->installEventFilter(this);
            w = button;
            break;
        }
        }
        w->setObjectName(QStringLiteral("c%1").arg(QLatin1String(c.key)));
        w->setGeometry(r);
        w->installEventFilter(this);
        if (c.id != 0)
            m_controls[c.id] = w;
    }
    // Group boxes come first in the template; the controls inside them stay above.
    for (const auto& [id, w] : m_controls)
        if (qobject_cast<CFlatGroupBox*>(w) == nullptr)
            w->raise();
    for (QLabel* label : {m_apacheStateLabel, m_mysqlStateLabel})
        if (label)
            label->raise();
}

void CMonitorDlg::ApplyTexts() {
    const LangModule& module = ResourceModule();
    auto text = [&](const char* key) {
        std::string t = module.DialogText(kDialogMonitor, key);
        if (t.empty())
            t = LangModule::BuiltIn().DialogText(kDialogMonitor, key);
        return FromUtf8(t);
    };
    for (const MonitorTemplate::Control& c : MonitorTemplate::kControls) {
        const QString t = text(c.key);
        QWidget* w = c.id != 0 ? Control(c.id)
                               : (QLatin1String(c.key) == QLatin1String("label.apache_state")
                                      ? m_apacheStateLabel
                                      : (QLatin1String(c.key) == QLatin1String("label.mysql_state")
                                             ? m_mysqlStateLabel
                                             : nullptr));
        if (w == nullptr || t.isEmpty())
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setText(t);
            // A wider font (the CJK faces) must not cut the label: the box grows to its
            // text along the frame line, where nothing else stands.
            if (box->sizeHint().width() > box->width())
                box->resize(box->sizeHint().width(), box->height());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(t);
    }
    const std::string caption = module.DialogText(kDialogMonitor, "caption");
    setWindowTitle(FromUtf8(caption.empty() ? std::string("Halvex 5") : caption));
}

QWidget* CMonitorDlg::Control(int controlId) const {
    const auto it = m_controls.find(controlId);
    return it == m_controls.end() ? nullptr : it->second;
}

QLabel* CMonitorDlg::StateLabel(bool apache) const {
    return apache ? m_apacheStateLabel : m_mysqlStateLabel;
}

CTaskbarNotifier* CMonitorDlg::Notifier(MonitorNotifier which) {
    CTaskbarNotifier*& n = m_notifiers[NotifierIndex(which)];
    if (n != nullptr || !m_notifierLook)
        return n;
    const NotifierLook& look = *m_notifierLook;
    n = new CTaskbarNotifier(this, m_notifierTimers);
    n->Create(this);
    const int key = look.transparentKey ? 0 : -1;
    n->LoadSkin(look.skinBitmap, key, key, key);
    n->SetFonts(FromUtf8(look.fontFace), look.pointSizeTenths, look.normalStyle, look.hoverStyle);
    const auto colour = [](std::uint32_t rgb) {
        return MakeRgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb));
    };
    n->SetTextColors(colour(look.normalColor), colour(look.hoverColor));
    const QPixmap& skin = n->Skin();
    n->SetTextArea(QRect(
        QPoint(look.textLeft, look.textTop),
        QPoint(skin.width() - look.textRightInset - 1, skin.height() - look.textBottomInset - 1)));
    connect(n, &CTaskbarNotifier::Clicked, this, &CMonitorDlg::notifierClicked);
    return n;
}

void CMonitorDlg::ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) {
    m_messages.ShowMessage(caption, text, icon);
}

bool CMonitorDlg::AskYesNo(const std::string& caption, const std::string& text) {
    return m_messages.AskYesNo(caption, text);
}

void CMonitorDlg::SetWindowTitle(const std::string& text) {
    setWindowTitle(FromUtf8(text));
}

void CMonitorDlg::SetLabelText(int controlId, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(controlId)))
        label->setText(FromUtf8(text));
}

void CMonitorDlg::SetButtonText(int buttonId, const std::string& text) {
    if (auto* button = qobject_cast<QPushButton*>(Control(buttonId)))
        button->setText(FromUtf8(text));
}

void CMonitorDlg::EnableButton(int buttonId, bool enabled) {
    if (auto* button = qobject_cast<QPushButton*>(Control(buttonId)))
        button->setEnabled(enabled);
}

void CMonitorDlg::ShowServerState(MonitorServer server, ServerState, const std::string& text) {
    auto* label = qobject_cast<QLabel*>(
        Control(server == MonitorServer::Apache ? kControlApacheState : kControlMysqlState));
    if (!label)
        return;
    // A state with the server's own note ("Stopping (Dumping buffer pool page 1/165)") may
    // be wider than its place: cut with an ellipsis, the whole text in the tooltip.
    const QString whole = FromUtf8(text);
    const QString shown = label->fontMetrics().elidedText(whole, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown == whole ? QString() : whole);
}

void CMonitorDlg::SetServerButtons(MonitorServer server, const std::string& startStop,
                                   const std::string& restart) {
    const bool apache = server == MonitorServer::Apache;
    SetButtonText(apache ? kCommandApacheStartStop : kCommandMysqlStartStop, startStop);
    SetButtonText(apache ? kCommandApacheRestart : kCommandMysqlRestart, restart);
}

void CMonitorDlg::EnableStartStop(MonitorServer server, bool enabled) {
    EnableButton(server == MonitorServer::Apache ? kCommandApacheStartStop : kCommandMysqlStartStop,
                 enabled);
}

void CMonitorDlg::EnableRestart(MonitorServer server, bool enabled) {
    EnableButton(server == MonitorServer::Apache ? kCommandApacheRestart : kCommandMysqlRestart,
                 enabled);
}

void CMonitorDlg::ShowServiceMode(MonitorServer server, bool on) {
    if (auto* box = qobject_cast<QCheckBox*>(Control(ServiceModeBox(server))))
        box->setChecked(on);
}

void CMonitorDlg::EnableServiceMode(MonitorServer server, bool enabled) {
    if (auto* box = qobject_cast<QCheckBox*>(Control(ServiceModeBox(server))))
        box->setEnabled(enabled);
}

void CMonitorDlg::SetServiceModeTip(MonitorServer server, const std::string& tip) {
    if (auto* box = qobject_cast<QCheckBox*>(Control(ServiceModeBox(server))))
        box->setToolTip(FromUtf8(tip));
}

void CMonitorDlg::ShowAccountStatus(MonitorAccount account, const std::string& text) {
    SetLabelText(
        account == MonitorAccount::Halvexnet ? kControlHalvexnetStatus : kControlDnipStatus, text);
}

void CMonitorDlg::ShowVersion(const std::string& text) {
    SetLabelText(kControlVersionLabel, text);
}

void CMonitorDlg::ShowWindow() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void CMonitorDlg::HideWindow() {
    const QRect from = frameGeometry();
    const bool wasVisible = isVisible() && !isMinimized();
    hide();
    if (!wasVisible || QtMessageSink::IsHeadless())
        return;
    // The window's outline slides into the tray icon, or where a tray usually is: the
    // lower right corner of the work area.
    QRect to = m_tray.Icon() ? m_tray.Icon()->geometry() : QRect();
    if (to.isEmpty()) {
        const QScreen* screen = QGuiApplication::screenAt(from.center());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        const QRect work = screen->availableGeometry();
        to = QRect(QPoint(work.right() - 70, work.bottom() - 10), work.bottomRight());
    }
    CZoomOutline::Run(from, to, this);
}

void CMonitorDlg::MinimizeWindow() {
    showMinimized();
}

bool CMonitorDlg::AddTrayIcon(const std::string& tooltip, const std::string& balloonTitle,
                              const std::string& balloonText, int balloonSeconds) {
    const bool available =
        m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!m_firstFrameDone && available && !m_tray.Icon()) {
        // Said available now, made after the first frame; a window that is not shown (kept
        // in the tray from the start) gets its icon on the first pass of the event loop.
        const bool armed = m_pendingTray.has_value();
        m_pendingTray = PendingTray{FromUtf8(tooltip), FromUtf8(balloonTitle),
                                    FromUtf8(balloonText), balloonSeconds};
        if (!armed) {
            QTimer::singleShot(0, this, [this] {
                if (!isVisible())
                    AddPendingTray();
            });
            // Bounded: a window that is shown but never painted still gets its icon.
            QTimer::singleShot(kTrayAfterFrameLimitMs, this, &CMonitorDlg::AddPendingTray);
        }
        return true;
    }
    m_pendingTray.reset();
    return m_tray.Create(ResourceIcon(kIconProgram), FromUtf8(tooltip), FromUtf8(balloonTitle),
                         FromUtf8(balloonText), balloonSeconds);
}

void CMonitorDlg::AddPendingTray() {
    if (!m_pendingTray)
        return;
    const PendingTray tray = std::move(*m_pendingTray);
    m_pendingTray.reset();
    m_tray.Create(ResourceIcon(kIconProgram), tray.tooltip, tray.balloonTitle, tray.balloonText,
                  tray.balloonSeconds);
}

void CMonitorDlg::ShowNote(const std::string& text) {
    m_lastNote = FromUtf8(text);
    if (QSystemTrayIcon* icon = m_tray.Icon(); icon != nullptr && icon->isVisible()) {
        icon->showMessage(windowTitle(), m_lastNote, QSystemTrayIcon::Warning, 10000);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(), m_lastNote, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal); // the window stays usable while it is shown
    box->show();
}

void CMonitorDlg::RemoveTrayIcon() {
    m_pendingTray.reset();
    m_tray.DeleteIcon();
}

void CMonitorDlg::ShowTrayStatus(TrayBadge badge, const std::string& tooltip) {
    m_tray.ShowStatus(badge, FromUtf8(tooltip));
}

bool CMonitorDlg::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Paint && !m_firstFrameDone) {
        m_firstFrameDone = true;
        // Queued: the frame reaches the screen before the icon is docked.
        QTimer::singleShot(0, this, &CMonitorDlg::AddPendingTray);
    }
    return handled;
}

void CMonitorDlg::CreateNotifiers(const NotifierLook& look) {
    // The look is kept; each notifier and its skin are made when it first pops up, not
    // before the window's first frame.
    if (!m_notifierLook)
        m_notifierLook = look;
}

void CMonitorDlg::PopupNotifier(MonitorNotifier which, const std::string& text, unsigned showMs,
                                unsigned stayMs, unsigned hideMs) {
    m_pendingPopups[which] = PendingPopup{text, showMs, stayMs, hideMs};
    ShowPendingPopups();
}

QMenu* CMonitorDlg::OpenMenu() const {
    if (QMenu* tray = m_tray.Menu(); tray != nullptr && tray->isVisible())
        return tray;
    if (m_openMenu != nullptr && m_openMenu->isVisible())
        return m_openMenu;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void CMonitorDlg::ShowPendingPopups() {
    if (m_pendingPopups.empty())
        return;
    if (QMenu* menu = OpenMenu()) {
        // Tried again once the menu has gone (queued: it is still visible while it hides).
        connect(menu, &QMenu::aboutToHide, this, &CMonitorDlg::ShowPendingPopups,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        connect(menu, &QObject::destroyed, this, &CMonitorDlg::ShowPendingPopups,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        return;
    }
    const auto pending = std::move(m_pendingPopups);
    m_pendingPopups.clear();
    for (const auto& [which, popup] : pending) {
        // A line feed in a message starts a new line, as it does in a message box.
        if (CTaskbarNotifier* n = Notifier(which))
            n->Popup(FromUtf8(popup.text).replace(QLatin1Char('\n'), QChar::LineSeparator),
                     popup.showMs, popup.stayMs, popup.hideMs);
    }
}

void CMonitorDlg::EnableSettings(std::string installDir, Processes& processes, Shell& shell,
                                 Autostart& autostart) {
    m_settings = std::make_unique<SettingsDeps>(
        SettingsDeps{std::move(installDir), processes, shell, autostart, m_clock,
                     [this](int command) { emit commandIssued(command); }});
}

void CMonitorDlg::OpenSettingsSheet(int page) {
    if (!m_settings) {
        ShowMessage(windowTitle().toStdString(), "The server settings are not available.",
                    MessageIcon::Information);
        return;
    }
    RunSettingsSheet(this, *m_settings, page);
}

void CMonitorDlg::OpenPhpExtensions() {
    if (!m_settings) {
        ShowMessage(windowTitle().toStdString(), "The PHP extension settings are not available.",
                    MessageIcon::Information);
        return;
    }
    RunPhpExtensionDialog(this, *m_settings, [this] { emit commandIssued(kCommandApacheRestart); });
}

void CMonitorDlg::Quit(int exitCode) {
    m_quitting = true;
    if (m_openMenu)
        m_openMenu->close();
    // Queued, so that a Quit during start-up (before the event loop runs) still ends it.
    QMetaObject::invokeMethod(
        qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void CMonitorDlg::ShowContextMenu(const QPoint& globalPos) {
    if (!m_contextMenu || m_openMenu)
        return;
    std::unique_ptr<CFlatMenu> menu = FlatMenuBuilder::Build(m_contextMenu(), this);
    if (menu->isEmpty())
        return;
    QPointer<CMonitorDlg> self(this);
    m_openMenu = menu.get();
    // The item's own trigger is what counts (exec's result misses keyboard and
    // programmatic choices).
    QPointer<QAction> chosen;
    connect(menu.get(), &QMenu::triggered, this, [&chosen](QAction* a) { chosen = a; });
    menu->exec(globalPos);
    if (!self) {
        (void)menu.release(); // the window went away while the menu was open, and took it
        return;
    }
    m_openMenu = nullptr;
    bool isCommand = false;
    const int id = chosen ? chosen->data().toInt(&isCommand) : 0;
    menu.reset();
    if (isCommand)
        emit commandIssued(id);
}

void CMonitorDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

void CMonitorDlg::keyPressEvent(QKeyEvent* event) {
    if (IsSwallowedKey(event)) {
        event->accept(); // Escape and Alt+F4 leave the window as it is
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CMonitorDlg::eventFilter(QObject* watched, QEvent* event) {
    if (IsSwallowedKey(event)) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CMonitorDlg::closeEvent(QCloseEvent* event) {
    // The window manager's close box and Alt+F4 arrive as spontaneous closes and are
    // refused; the application's own close on quitting is not.
    if (event->spontaneous() && !m_quitting)
        event->ignore();
    else
        event->accept();
}

void CMonitorDlg::reject() {
    // Escape and every other way of cancelling a dialog do nothing here.
}

} // namespace hvx

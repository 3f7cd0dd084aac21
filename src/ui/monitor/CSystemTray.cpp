#include "ui/monitor/CSystemTray.h"

#include "ui/monitor/FlatMenuBuilder.h"
#include "ui/toolkit/CFlatMenu.h"

#include <QAction>
#include <QCursor>
#include <QTimer>

namespace hvx {

CSystemTray::CSystemTray(MenuSource menu, QObject* parent)
    : QObject(parent), m_menuSource(std::move(menu)) {}

CSystemTray::~CSystemTray() {
    DeleteIcon();
}

bool CSystemTray::Create(const QIcon& icon, const QString& tooltip, const QString& balloonTitle,
                         const QString& balloonText, int balloonSeconds) {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(icon);
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &CSystemTray::OnActivated);
    } else {
        m_icon->setIcon(icon);
    }
    m_icon->setToolTip(tooltip);
    // Visible even while no tray is there: the icon docks as soon as a tray host appears.
    m_icon->setVisible(true);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!m_balloonShown && !balloonText.isEmpty()) {
        m_balloonShown = true;
        ShowBalloon(balloonTitle, balloonText, balloonSeconds * 1000, kBalloonWaitSteps);
    }
    return true;
}

void CSystemTray::ShowBalloon(const QString& title, const QString& text, int ms, int stepsLeft) {
    if (!m_icon)
        return;
    // The host docks the icon a moment after it is shown; until the icon knows its place
    // (no geometry, or still the origin it was made at) a balloon would point at the
    // screen's corner. Wait a little for it.
    const QRect where = m_icon->geometry();
    if ((where.isEmpty() || where.topLeft() == QPoint(0, 0)) && stepsLeft > 0) {
        QTimer::singleShot(kBalloonWaitStepMs, this,
                           [=, this] { ShowBalloon(title, text, ms, stepsLeft - 1); });
        return;
    }
    m_icon->showMessage(title, text, QSystemTrayIcon::Information, ms);
}

void CSystemTray::DeleteIcon() {
    if (m_menu)
        m_menu->close();
    if (m_icon) {
        m_icon->hide();
        m_icon.reset();
    }
}

void CSystemTray::ShowMenu(const QPoint& pos) {
    if (m_menu) {
        m_menu->close();
        m_menu.release()->deleteLater(); // it may still be delivering a signal
    }
    // A menu without an owner window takes the flat look, and opens while the monitor
    // window is hidden.
    m_menu = FlatMenuBuilder::Build(m_menuSource ? m_menuSource() : MonitorMenu{});
    if (m_menu->isEmpty())
        return;
    connect(m_menu.get(), &QMenu::triggered, this, [this](QAction* action) {
        bool isCommand = false;
        const int id = action->data().toInt(&isCommand);
        if (isCommand)
            emit commandChosen(id);
    });
    m_menu->popup(pos);
    m_menu->activateWindow();
}

void CSystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        ShowMenu(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick:
        emit activated();
        break;
    case QSystemTrayIcon::Trigger:
        // A StatusNotifier host reports its activation as a single click and gives no
        // icon geometry. An XEmbed tray reports the first click of every double click
        // this way too, and there a single click does nothing.
        if (m_icon && m_icon->geometry().isEmpty())
            emit activated();
        break;
    default:
        break;
    }
}

} // namespace hvx

#include "ui/monitor/CSystemTray.h"

#include "ui/monitor/FlatMenuBuilder.h"
#include "ui/toolkit/CFlatMenu.h"

#include <QAction>
#include <QCursor>
#include <QPainter>
#include <QTimer>

namespace hvx {

CSystemTray::CSystemTray(MenuSource menu, QObject* parent)
    : QObject(parent), m_menuSource(std::move(menu)) {}

CSystemTray::~CSystemTray() {
    DeleteIcon();
}

bool CSystemTray::Create(const QIcon& icon, const QString& tooltip, const QString& balloonTitle,
                         const QString& balloonText, int balloonSeconds) {
    m_baseIcon = icon;
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(ShownIcon());
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &CSystemTray::OnActivated);
    } else {
        m_icon->setIcon(ShownIcon());
    }
    m_icon->setToolTip(m_statusTooltip.isEmpty() ? tooltip : m_statusTooltip);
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

void CSystemTray::ShowStatus(TrayBadge badge, const QString& tooltip) {
    const bool iconChanged = m_badge != badge;
    m_badge = badge;
    m_statusTooltip = tooltip;
    if (!m_icon)
        return;
    if (iconChanged)
        m_icon->setIcon(ShownIcon());
    m_icon->setToolTip(tooltip);
}

QIcon CSystemTray::ShownIcon() const {
    return m_badge ? BadgedIcon(m_baseIcon, *m_badge) : m_baseIcon;
}

QIcon CSystemTray::BadgedIcon(const QIcon& base, TrayBadge badge) {
    // A dot per server in the lower right corner (green running, grey not), or one larger
    // red dot for a failure; each ringed in white so that it stands out on the icon and on
    // any panel. The rest of the program icon stays as it is.
    static const QColor kRunning(40, 170, 60), kIdle(150, 150, 150), kFailed(220, 40, 40);
    QIcon badged;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = base.pixmap(QSize(side, side));
        if (pixmap.isNull()) {
            pixmap = QPixmap(side, side);
            pixmap.fill(Qt::transparent);
        }
        pixmap = pixmap.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, qMax(1.0, side / 16.0)));
        const auto dot = [&](double right, double diameter, const QColor& colour) {
            p.setBrush(colour);
            p.drawEllipse(QRectF(right - diameter, side - diameter - 0.5, diameter, diameter));
        };
        const double small = qMax(6.0, side * 0.38);
        switch (badge) {
        case TrayBadge::BothRunning:
            dot(side - small - 0.5, small, kRunning);
            dot(side - 0.5, small, kRunning);
            break;
        case TrayBadge::OneRunning:
            dot(side - small - 0.5, small, kRunning);
            dot(side - 0.5, small, kIdle);
            break;
        case TrayBadge::NoneRunning:
            dot(side - small - 0.5, small, kIdle);
            dot(side - 0.5, small, kIdle);
            break;
        case TrayBadge::Failure:
            dot(side - 0.5, qMax(8.0, side * 0.55), kFailed);
            break;
        }
        p.end();
        badged.addPixmap(pixmap);
    }
    return badged;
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

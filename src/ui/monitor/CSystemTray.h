#pragma once

#include "core/monitor/MonitorMenu.h"
#include "core/monitor/TrayStatus.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>

namespace hvx {

class CFlatMenu;

// The monitor's icon in the notification area: the program icon (with a badge of the
// servers' states once the controller sent one) and its tooltip, a
// balloon once, the tray menu on a right click (in the flat look, default item bold) and
// the default command on a double click. It decides nothing: a chosen item leaves as
// commandChosen(id), a double click as activated().
//
// An XEmbed tray host docks the icon again by itself when the host restarts; a tray that
// appears only after Create also receives it.
class CSystemTray : public QObject {
    Q_OBJECT
public:
    // What a right click shows: the menu as the controller builds it at that moment.
    using MenuSource = std::function<MonitorMenu()>;

    explicit CSystemTray(MenuSource menu, QObject* parent = nullptr);
    ~CSystemTray() override;

    // Shows the icon; true when the desktop has a tray now. The balloon appears with the
    // first call that finds a tray, and only then. Calling again re-checks the tray.
    bool Create(const QIcon& icon, const QString& tooltip, const QString& balloonTitle,
                const QString& balloonText, int balloonSeconds);
    // The servers' badge drawn over the program icon, and the tooltip naming their states;
    // kept for an icon made later (they replace the tooltip Create is given).
    void ShowStatus(TrayBadge badge, const QString& tooltip);
    std::optional<TrayBadge> Badge() const { return m_badge; }
    // `base` with `badge` drawn in its lower right corner, at the sizes trays ask for.
    static QIcon BadgedIcon(const QIcon& base, TrayBadge badge);
    // Removes the icon (and closes its menu).
    void DeleteIcon();

    bool IsCreated() const { return m_icon != nullptr; }
    bool BalloonShown() const { return m_balloonShown; }
    QSystemTrayIcon* Icon() const { return m_icon.get(); }

    // Opens the tray menu at `pos`, as a right click does; it stays open until an item is
    // chosen or it is dismissed.
    void ShowMenu(const QPoint& pos);
    // The menu open now (or last opened); null before the first.
    CFlatMenu* Menu() const { return m_menu.get(); }

    // What the icon reported, as the tray host delivers it.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

signals:
    void commandChosen(int command);
    void activated();

private:
    static constexpr int kBalloonWaitSteps = 20;
    static constexpr int kBalloonWaitStepMs = 100;
    void ShowBalloon(const QString& title, const QString& text, int ms, int stepsLeft);

    QIcon ShownIcon() const;

    MenuSource m_menuSource;
    QIcon m_baseIcon; // the program icon, without a badge
    std::optional<TrayBadge> m_badge;
    QString m_statusTooltip;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<CFlatMenu> m_menu;
    bool m_balloonShown = false;
};

} // namespace hvx

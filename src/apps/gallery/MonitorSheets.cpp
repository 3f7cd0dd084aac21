/*
 * Builds the monitor's gallery sheets as deferred image producers: each entry pairs a PNG file
 * name with a function that, when called, loads a language module, drives real monitor widgets
 * (status window, flat menus, notifiers, tray icon) into chosen states, grabs them and lays the
 * pictures out in a captioned grid. Every function shares one LanguageDir, a temporary install
 * directory holding copies of the bundle's language modules and a few htdocs/ folders. Use
 * rewrites that directory's Halvex5.ini and reloads the module, which changes the process-wide
 * language, so each sheet calls Use itself before drawing and returns a null image when loading
 * fails.
 */
#include "MonitorSheets.h"

#include "Gallery.h"

#include "core/lang/LanguageStartup.h"
#include "core/lang/LoadLangString.h"
#include "core/monitor/MonitorCommands.h"
#include "core/servers/ServerState.h"
#include "core/sites/SitesMenu.h"
#include "ui/monitor/CMonitorDlg.h"
#include "ui/monitor/CSystemTray.h"
#include "ui/monitor/FlatMenuBuilder.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CTaskbarNotifier.h"
#include "ui/toolkit/CommandImages.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace hvx {

namespace {

// The five module names: each is copied out of the bundle, and each gets its own status window
// sheet.
const char* const kLanguages[] = {"LANG_KR", "LANG_JP", "LANG_EN", "LANG_CN", "LANG_CNT"};

// Passes module-loading messages on as Qt warnings; the first argument and the icon are dropped.
struct Sink : MessageSink {
    void ShowMessage(std::string_view, std::string_view text, MessageIcon) override {
        qWarning("%.*s", int(text.size()), text.data());
    }
};

// An install directory of language modules whose LANG can be switched.
class LanguageDir {
public:
    // The temporary directory already exists when this body runs; the result of each copy is not
    // checked.
    explicit LanguageDir(const QString& bundleDir) {
        for (const char* lang : kLanguages)
            QFile::copy(QStringLiteral("%1/lang/%2.lng").arg(bundleDir, QLatin1String(lang)),
                        m_dir.filePath(QStringLiteral("%1.lng").arg(QLatin1String(lang))));
        // Folders of htdocs/ for the tray's Sites submenu.
        for (const char* site : {"blog", "my-app", "shop"})
            QDir(m_dir.path()).mkpath(QStringLiteral("htdocs/%1").arg(QLatin1String(site)));
    }
    // The install directory with a trailing slash, the form SitesMenu is given below.
    std::string Dir() const { return m_dir.path().toStdString() + "/"; }
    // Writes an ini holding only LANG, points the language code at this directory and loads its
    // module; false when the ini cannot be written or the load fails. Truncate drops the previous
    // LANG, so the last successful Use decides the texts every later LoadLangString returns, for
    // every sheet.
    bool Use(const char* lang) {
        const std::string dir = m_dir.path().toStdString() + "/";
        QFile ini(m_dir.filePath(QStringLiteral("Halvex5.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        ini.write(QByteArray("[Halvex]\nLANG=") + lang + "\n");
        ini.close();
        SetLangInstallDir(dir);
        Sink sink;
        std::string chosen;
        return LoadLanguageModule(dir, "C", chosen, sink);
    }

private:
    // QTemporaryDir removes the folder and its contents when the LanguageDir is destroyed, that is
    // when the last sheet function holding it goes.
    QTemporaryDir m_dir;
};

// One picture on a sheet and the text drawn under it.
struct Tile {
    QImage image;
    QString caption;
};

// Every cell takes the widest and the tallest tile's size, so tiles of mixed sizes leave space in
// their cells; a 30-pixel band at the top holds the bold title.
QImage Compose(const QString& title, const std::vector<Tile>& tiles, int columns) {
    const int gap = 16, captionHeight = 18;
    int cellW = 0, cellH = 0;
    for (const Tile& t : tiles) {
        cellW = qMax(cellW, t.image.width());
        cellH = qMax(cellH, t.image.height());
    }
    // Rounds up to whole rows. Example: 7 tiles of 200x100 in 3 columns give rows = 9/3 = 3, a
    // sheet 16+3*216 = 664 wide and 30+3*(100+18+16)+16 = 448 high. `columns` must be above zero.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    QImage sheet(gap + columns * (cellW + gap), 30 + rows * (cellH + captionHeight + gap) + gap,
                 QImage::Format_RGB32);
    sheet.fill(QColor(200, 205, 212));
    QPainter p(&sheet);
    QFont bold = QApplication::font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(gap, 6, sheet.width() - 2 * gap, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(QApplication::font());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Tile i goes to column i % columns and row i / columns; with 3 columns tile 4 lands in
        // column 1, row 1.
        const int x = gap + static_cast<int>(i) % columns * (cellW + gap);
        const int y = 30 + static_cast<int>(i) / columns * (cellH + captionHeight + gap);
        p.drawImage(x, y, tiles[i].image);
        // The caption sits 2 pixels under this tile's own picture rather than under the cell, and
        // is clipped to the cell width.
        p.drawText(QRect(x, y + tiles[i].image.height() + 2, cellW, captionHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, tiles[i].caption);
    }
    return sheet;
}

// The window with a plain title bar above it, as a desktop would frame it.
QImage Framed(QWidget& window) {
    // The widget is rendered at its current size, without the window manager's frame.
    const QImage body = window.grab().toImage();
    const int bar = 22;
    // The extra two columns and one row leave a 1-pixel dark border left, right and below; the
    // bar's first row is the top border, since the blue fill starts at y 1 and is bar-1 high.
    QImage img(body.width() + 2, body.height() + bar + 1, QImage::Format_RGB32);
    img.fill(QColor(60, 60, 60));
    QPainter p(&img);
    p.fillRect(QRect(1, 1, body.width(), bar - 1), QColor(49, 106, 197));
    // The 16-pixel icon at x 5, and the title from x 26 on.
    p.drawPixmap(5, 4, window.windowIcon().pixmap(16, 16));
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(26, 1, body.width() - 30, bar - 1), Qt::AlignVCenter, window.windowTitle());
    p.drawImage(1, bar, body);
    return img;
}

// What the controller writes into the window for these server states.
void ShowStates(CMonitorDlg& dlg, ServerState apache, ServerState mysql) {
    // The texts come from whichever module the last Use loaded.
    dlg.SetWindowTitle(LoadLangString(kStringCaption));
    // Any state other than the three named falls back to the stopped text.
    const auto text = [](ServerState s) {
        switch (s) {
        case Running:
            return kStringRunning;
        case Starting:
            return kStringStarting;
        case Stopping:
            return kStringStopping;
        default:
            return kStringStopped;
        }
    };
    for (auto [server, state] :
         {std::pair{MonitorServer::Apache, apache}, std::pair{MonitorServer::Mysql, mysql}}) {
        dlg.ShowServerState(server, state, LoadLangString(text(state)));
        // Start/Stop is usable only in a settled state, never while starting or stopping; Restart
        // only while running.
        dlg.EnableStartStop(server, state == Running || state == Stopped);
        dlg.SetServerButtons(server, LoadLangString(state == Running ? kStringStop : kStringStart),
                             LoadLangString(kStringRestart));
        dlg.EnableRestart(server, state == Running);
    }
    // A fixed version string, so every sheet shows the same one.
    dlg.ShowVersion("Ver:200601230");
    dlg.ShowAccountStatus(MonitorAccount::Halvexnet, LoadLangString(kStringHalvexnetService));
    dlg.ShowAccountStatus(MonitorAccount::Dnip, LoadLangString(kStringDnipService));
}

// One framed window per row of states, three to a row; a null image when the module cannot be
// loaded.
QImage StatusWindowSheet(LanguageDir& langs, const char* lang) {
    if (!langs.Use(lang))
        return QImage();
    std::vector<Tile> tiles;
    const struct {
        ServerState apache, mysql;
        const char* caption;
    } states[] = {{Stopped, Stopped, "both stopped"},
                  {Starting, Stopped, "Apache starting"},
                  {Running, Running, "both running"}};
    for (const auto& s : states) {
        // A fresh dialog for each row, so nothing set for one tile carries over to the next.
        CMonitorDlg dlg;
        dlg.show();
        // Events are processed after show and again after the updates, so layout and repaints are
        // done before Framed grabs the window.
        QApplication::processEvents();
        ShowStates(dlg, s.apache, s.mysql);
        // Only the both-running row also shows MySQL's service mode on.
        if (s.apache == Running)
            dlg.ShowServiceMode(MonitorServer::Mysql, true);
        QApplication::processEvents();
        tiles.push_back({Framed(dlg), QString::fromUtf8(s.caption)});
    }
    return Compose(QStringLiteral("Status window, %1 (template 102)").arg(QLatin1String(lang)),
                   tiles, 3);
}

// Menu 139 or 190 of the current module as the controller hands it over.
MonitorMenu MenuFromModule(int menuId, bool apacheRunning, bool mysqlRunning) {
    // Only the menu resource's first top-level entry is used: its text becomes the title and its
    // children the items. When the module has no such menu, or it is empty, the menu comes back
    // with only menuId set.
    MonitorMenu menu;
    menu.menuId = menuId;
    const std::vector<MenuEntry>* top = ResourceModule().Menu(static_cast<unsigned>(menuId));
    if (top == nullptr || top->empty())
        return menu;
    const MenuEntry& popup = top->front();
    menu.title = popup.text;
    // A std::function rather than a plain lambda, because the conversion calls itself for nested
    // popups.
    const std::function<std::vector<MonitorMenuItem>(const std::vector<MenuEntry>&)> convert =
        [&](const std::vector<MenuEntry>& entries) {
            std::vector<MonitorMenuItem> items;
            for (const MenuEntry& e : entries) {
                MonitorMenuItem item;
                item.text = e.text;
                if (e.kind == MenuEntry::Kind::Separator) {
                    item.kind = MonitorMenuItem::Kind::Separator;
                } else if (e.kind == MenuEntry::Kind::Popup) {
                    item.kind = MonitorMenuItem::Kind::Popup;
                    item.children = convert(e.children);
                } else {
                    item.command = static_cast<int>(e.id);
                    item.isDefault = e.isDefault;
                    item.iconId = MenuIconForCommand(item.command);
                    // Only the context menu gets enabled states: the MySQL console entry follows
                    // MySQL and every other command follows Apache; tray menu entries keep the
                    // item's default.
                    if (menuId == kMenuContext)
                        item.enabled =
                            item.command == kCommandMysqlConsole ? mysqlRunning : apacheRunning;
                }
                items.push_back(item);
            }
            return items;
        };
    menu.items = convert(popup.children);
    return menu;
}

// Pops the menu up at (40, 40) so it is laid out, highlights the entry whose data equals
// activeCommand (0 highlights none), puts the backdrop behind it, grabs it and hides it. The menu
// is declared after `owner`, so it is destroyed before its owner.
Tile MenuTile(const MonitorMenu& m, int activeCommand, const QString& caption) {
    QWidget owner;
    EnableFlatMenus(&owner, true);
    std::unique_ptr<CFlatMenu> menu = FlatMenuBuilder::Build(m, &owner);
    menu->popup(QPoint(40, 40));
    QApplication::processEvents();
    for (QAction* a : menu->actions())
        if (a->data().toInt() == activeCommand && activeCommand != 0)
            menu->setActiveAction(a);
    // Made after the popup, so the backdrop matches the menu's laid-out size.
    menu->SetBackground(GalleryBackdrop(menu->size()));
    QApplication::processEvents();
    Tile tile{menu->grab().toImage(), caption};
    menu->hide();
    return tile;
}

// Three tiles for Korean and three for English, then two English tiles for the Sites submenu. If
// either module fails to load, the tiles made so far are dropped and a null image is returned.
QImage MenusSheet(LanguageDir& langs) {
    std::vector<Tile> tiles;
    for (const char* lang : {"LANG_KR", "LANG_EN"}) {
        if (!langs.Use(lang))
            return QImage();
        const QString l = QLatin1String(lang);
        // Both servers stopped, with the home page entry highlighted.
        tiles.push_back(MenuTile(MenuFromModule(kMenuTray, false, false), kCommandHomePage,
                                 QStringLiteral("%1 tray menu 139").arg(l)));
        tiles.push_back(MenuTile(MenuFromModule(kMenuContext, false, true), kCommandMysqlConsole,
                                 QStringLiteral("%1 context 190, only MySQL runs").arg(l)));
        tiles.push_back(MenuTile(MenuFromModule(kMenuContext, true, true), 0,
                                 QStringLiteral("%1 context 190, both run").arg(l)));
    }
    // The tray menu with its Sites submenu (one entry per folder of htdocs/), and the
    // submenu itself.
    MonitorMenu tray = MenuFromModule(kMenuTray, true, true);
    // Runs after the LANG_EN Use, and lists the folders the LanguageDir constructor made under
    // htdocs/; the port passed along is 8080.
    SitesMenu sites(langs.Dir());
    sites.AddTo(tray, "8080");
    tiles.push_back(MenuTile(tray, 0, QStringLiteral("LANG_EN tray menu 139 with Sites")));
    for (const MonitorMenuItem& item : tray.items) {
        // The submenu is found by its text; if no popup reads "Sites", no submenu tile is added.
        if (item.kind != MonitorMenuItem::Kind::Popup || item.text != "Sites")
            continue;
        MonitorMenu sub;
        sub.items = item.children;
        // The third site command is highlighted.
        tiles.push_back(MenuTile(sub, SitesMenu::kFirstCommand + 2,
                                 QStringLiteral("Sites: one entry per folder of htdocs/")));
    }
    return Compose(QStringLiteral("Tray and context menus (default item bold)"), tiles, 3);
}

// For Korean and English: each notifier popped up with its text and painted, then the update
// notifier once more under the mouse, which makes four tiles per language and one row each on the
// four-column sheet.
QImage NotifiersSheet(LanguageDir& langs) {
    std::vector<Tile> tiles;
    for (const char* lang : {"LANG_KR", "LANG_EN"}) {
        if (!langs.Use(lang))
            return QImage();
        CMonitorDlg dlg;
        // The notifiers must be created before Notifier() is asked for them.
        dlg.CreateNotifiers(NotifierLook{});
        const struct {
            MonitorNotifier which;
            unsigned text;
            const char* caption;
        } shown[] = {{MonitorNotifier::Halvexnet, 129, "HALVEXNET result"},
                     {MonitorNotifier::Dnip, 133, "DNIP result"},
                     {MonitorNotifier::Update, kStringUpdateFound, "new version"}};
        for (const auto& s : shown) {
            CTaskbarNotifier* n = dlg.Notifier(s.which);
            // The picture is painted by PaintContent into an image of the skin's size, not grabbed
            // from the notifier window.
            dlg.PopupNotifier(s.which, LoadLangString(s.text), 500, 3000, 500);
            QImage img(n->Skin().size(), QImage::Format_RGB32);
            QPainter p(&img);
            n->PaintContent(p);
            // The painter is ended before the image is copied into the tile.
            p.end();
            tiles.push_back(
                {img, QStringLiteral("%1 %2").arg(QLatin1String(lang), QLatin1String(s.caption))});
            n->Hide();
        }
        // The hover look: underlined, blue.
        CTaskbarNotifier* n = dlg.Notifier(MonitorNotifier::Update);
        dlg.PopupNotifier(MonitorNotifier::Update, LoadLangString(kStringUpdateFound), 500, 3000,
                          500);
        // A synthetic enter event at (50, 50), given as local, window and screen position, puts
        // the notifier into its hover look before it is painted.
        QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
        QApplication::sendEvent(n, &enter);
        QImage img(n->Skin().size(), QImage::Format_RGB32);
        QPainter p(&img);
        n->PaintContent(p);
        p.end();
        tiles.push_back({img, QStringLiteral("%1 mouse over").arg(QLatin1String(lang))});
        n->Hide();
    }
    return Compose(QStringLiteral("The monitor's three notifiers (skin 181)"), tiles, 4);
}

// The tray icon in each of its four states: the badged program icon on a dark and a light
// panel at the sizes panels use, four times enlarged, and the tooltip the controller
// writes for such a state (English).
QImage TraySheet(LanguageDir& langs) {
    // All tooltips on this sheet are English.
    if (!langs.Use("LANG_EN"))
        return QImage();
    const QIcon program = ResourceIcon(kIconProgram);
    const QString caption = QString::fromStdString(LoadLangString(kStringCaption));
    const auto state = [](unsigned id) { return QString::fromStdString(LoadLangString(id)); };
    const struct {
        TrayBadge badge;
        QString apache, mysql;
        const char* name;
    } rows[] = {
        {TrayBadge::BothRunning, state(kStringRunning), state(kStringRunning), "both running"},
        {TrayBadge::OneRunning, state(kStringRunning), state(kStringStopped), "one running"},
        {TrayBadge::NoneRunning, state(kStringStopped), state(kStringStopped), "none running"},
        {TrayBadge::Failure,
         state(kStringStopped) + QStringLiteral(" - Apache could not start: port 80 is used by "
                                                "nginx (pid 812)"),
         state(kStringRunning), "a failure"},
    };
    // The icon large (smoothly scaled), its 16-pixel form four times enlarged pixel by
    // pixel, on a dark and a light panel at 16, 24 and 32 pixels, and the tooltip.
    const auto tile = [](const QIcon& icon, const QString& tip) {
        // Layout of the 440x120 tile: the 64-pixel icon at x 0, the 16-pixel form in a 64x64 box
        // at x 72, two 120-wide panels at x 150 and x 280, and the tooltip box under them from x
        // 150 to 430.
        QImage img(440, 120, QImage::Format_RGB32);
        img.fill(QColor(200, 205, 212));
        QPainter p(&img);
        p.drawPixmap(
            0, 0,
            icon.pixmap(64, 64).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Drawing the 16-pixel image into a 64x64 rectangle scales it; without the smooth-pixmap
        // hint each pixel becomes a 4x4 block.
        p.drawImage(QRect(72, 0, 64, 64), icon.pixmap(16, 16).toImage());
        int x = 150;
        // x advances 130 per panel, leaving 10 pixels between the two 120-wide panels.
        for (const QColor panel : {QColor(40, 40, 44), QColor(235, 235, 235)}) {
            p.fillRect(QRect(x, 0, 120, 32), panel);
            // The offsets 8 and 4 centre the 16- and 24-pixel icons in the 32-pixel-high panel.
            p.drawPixmap(x + 6, 8, icon.pixmap(16, 16));
            p.drawPixmap(x + 30, 4, icon.pixmap(24, 24));
            p.drawPixmap(x + 62, 0, icon.pixmap(32, 32));
            x += 130;
        }
        // Only the program icon's own tile has no tooltip.
        if (!tip.isEmpty()) {
            const QRect box(150, 40, 280, 76);
            p.fillRect(box, QColor(255, 255, 225));
            p.setPen(Qt::black);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.drawText(box.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       tip);
        }
        return img;
    };
    std::vector<Tile> tiles;
    tiles.push_back({tile(program, QString()), QStringLiteral("the program icon alone")});
    for (const auto& row : rows) {
        const QString tip =
            QStringLiteral("%1\nApache: %2\nMySQL: %3").arg(caption, row.apache, row.mysql);
        // The program icon with this row's badge, next to a tooltip of caption, Apache line and
        // MySQL line.
        tiles.push_back({tile(CSystemTray::BadgedIcon(program, row.badge), tip),
                         QString::fromLatin1(row.name)});
    }
    // One column, so the five tiles stack top to bottom.
    return Compose(QStringLiteral("Tray icon: the servers' badge, and the tooltip"), tiles, 1);
}

} // namespace

// Nothing is drawn here; each sheet is drawn only when its function is called, and the shared_ptr
// keeps the temporary directory alive as long as any of the functions exists.
std::vector<GallerySheet> MonitorSheets(const QString& bundleDir) {
    auto langs = std::make_shared<LanguageDir>(bundleDir);
    std::vector<GallerySheet> sheets;
    for (const char* lang : kLanguages)
        sheets.emplace_back(
            QStringLiteral("monitor_%1.png").arg(QString::fromLatin1(lang).toLower()),
            [langs, lang] { return StatusWindowSheet(*langs, lang); });
    sheets.emplace_back(QStringLiteral("monitor_menus.png"),
                        [langs] { return MenusSheet(*langs); });
    sheets.emplace_back(QStringLiteral("monitor_notifiers.png"),
                        [langs] { return NotifiersSheet(*langs); });
    sheets.emplace_back(QStringLiteral("monitor_tray.png"), [langs] { return TraySheet(*langs); });
    return sheets;
}

// Window id 0 grabs the whole screen; false when there is no primary screen or the file cannot be
// saved.
bool GrabScreen(const QString& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr && screen->grabWindow(0).save(file);
}

} // namespace hvx

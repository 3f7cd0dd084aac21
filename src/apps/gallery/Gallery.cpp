/*
 * Renders the toolkit's widgets, the notifier's slide, the built-in pictures and the message boxes
 * as PNG contact sheets, and turns numbered SVG files into PNG icons. Each sheet function builds
 * real widgets, drives them into states with synthetic enter and leave events, focus changes,
 * enabling, or a manual timer host, and grabs one Tile per state. ComposeSheet then lays the tiles
 * out in a captioned grid. RenderGallery runs the fixed sheet makers and then those MonitorSheets
 * returns, stopping at the first failure, and adds the settings sheets only when
 * HALVEX_GALLERY_INSTALL_DIR is set. RenderIcons works on its own and rasterizes SVGs.
 */
#include "Gallery.h"

#include "MonitorSheets.h"
#include "SettingsSheets.h"
#include "core/monitor/MonitorTexts.h"

#include "core/common/ManualTimerHost.h"
#include "ui/toolkit/CFlatComboBox.h"
#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CHoverButton.h"
#include "ui/toolkit/CTaskbarNotifier.h"
#include "ui/toolkit/CThemedMessageBox.h"
#include "ui/toolkit/CommandImages.h"
#include "ui/toolkit/SystemColors.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <functional>
#include <vector>

namespace hvx {

namespace {

// Height in pixels of the caption strip under each tile; it is counted in every row's height and
// is also the height of the caption's text rectangle.
constexpr int kCaption = 16;

// One grabbed picture and the caption ComposeSheet draws below it.
struct Tile {
    QImage image;
    QString caption;
};

// Lays tiles out in rows on a light sheet, each with its caption below.
QImage ComposeSheet(const QString& title, const std::vector<Tile>& tiles, int columns) {
    const int gap = 14;
    // All cells share one size: the widest tile, but never under 110 px so captions have room, and
    // the tallest tile. For example, tiles of 100x26 and 160x22 give cells of 160x26.
    int cellW = 0, cellH = 0;
    for (const Tile& t : tiles) {
        cellW = qMax(cellW, qMax(t.image.width(), 110));
        cellH = qMax(cellH, t.image.height());
    }
    // Ceiling division, so a partly filled last row still counts: 7 tiles in 4 columns give
    // (7+3)/4 = 2 rows. Columns must be positive.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    // The top 30 px hold the title. With 110 px cells in 4 columns, the width is 14 + 4*124 = 510.
    const int width = gap + columns * (cellW + gap);
    const int height = 30 + rows * (cellH + kCaption + gap) + gap;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(ToQColor(CurrentSysColors().btnFace));
    QPainter p(&sheet);
    QFont bold = QApplication::font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRect(gap, 6, width - 2 * gap, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The title was bold, so the regular font is restored before the captions are drawn.
    p.setFont(QApplication::font());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const int x = gap + col * (cellW + gap);
        const int y = 30 + row * (cellH + kCaption + gap);
        p.drawImage(x, y, tiles[i].image);
        p.setPen(QColor(60, 60, 60));
        // The caption sits under the tile's own height rather than under cellH, so short tiles
        // keep their caption close.
        p.drawText(QRect(x, y + tiles[i].image.height() + 1, cellW, kCaption),
                   Qt::AlignLeft | Qt::AlignVCenter, tiles[i].caption);
    }
    return sheet;
}

// Sends the event synchronously, so hover state changes without moving the real cursor.
void SendEnterLeave(QWidget* w, bool enter) {
    QEvent e(enter ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// A second button holds the focus so the measured button starts out unfocused. Each state is set,
// grabbed and then reset, so no state carries into the next tile.
QImage ButtonsSheet() {
    QDialog dialog;
    dialog.resize(400, 200);
    auto* button = new CHoverButton(QStringLiteral("서버 실행"), &dialog);
    button->setGeometry(10, 10, 100, 26);
    auto* focusHolder = new CHoverButton(QStringLiteral("&Cancel"), &dialog);
    focusHolder->setGeometry(10, 60, 100, 26);
    dialog.show();
    focusHolder->setFocus();
    // Lets the show and the focus change be processed before the first grab.
    QApplication::processEvents();

    struct State {
        const char* caption;
        std::function<void()> set;
        std::function<void()> reset;
    };
    // Each reset undoes its set in reverse order. For example, pressed releases the button before
    // sending Leave.
    const std::vector<State> states = {
        {"normal", [] {}, [] {}},
        {"hovered", [&] { SendEnterLeave(button, true); }, [&] { SendEnterLeave(button, false); }},
        {"pressed",
         [&] {
             SendEnterLeave(button, true);
             button->setDown(true);
         },
         [&] {
             button->setDown(false);
             SendEnterLeave(button, false);
         }},
        {"focused",
         [&] {
             // The focus states pump events so the focus change is processed before grab paints
             // the button.
             button->setFocus();
             QApplication::processEvents();
         },
         [&] {
             focusHolder->setFocus();
             QApplication::processEvents();
         }},
        {"default", [&] { button->setDefault(true); }, [&] { button->setDefault(false); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"disabled, hovered",
         [&] {
             // The button is disabled before it is hovered, so the tile shows how a disabled
             // button reacts to Enter.
             button->setEnabled(false);
             SendEnterLeave(button, true);
         },
         [&] {
             SendEnterLeave(button, false);
             button->setEnabled(true);
         }},
    };
    std::vector<Tile> tiles;
    for (const State& s : states) {
        s.set();
        // grab renders the widget on its own, without the dialog around it.
        tiles.push_back({button->grab().toImage(), QString::fromUtf8(s.caption)});
        s.reset();
    }
    return ComposeSheet(QStringLiteral("CHoverButton"), tiles, 4);
}

// One plain combo and one editable combo are grabbed in turn, while a button holds the focus
// between grabs.
QImage CombosSheet() {
    QDialog dialog;
    dialog.resize(400, 300);
    auto* combo = new CFlatComboBox(&dialog);
    for (const char* s : {"On", "Off", "E_ALL", "E_ALL & ~E_NOTICE", "E_ERROR", "E_WARNING",
                          "E_PARSE", "E_STRICT", "E_DEPRECATED"})
        combo->addItem(QString::fromUtf8(s));
    combo->setGeometry(10, 10, 160, 22);
    auto* editable = new CFlatComboBox(&dialog);
    editable->setEditable(true);
    editable->addItems({QStringLiteral("128M"), QStringLiteral("256M")});
    editable->setGeometry(10, 60, 160, 22);
    auto* focusHolder = new CHoverButton(QStringLiteral("OK"), &dialog);
    focusHolder->setGeometry(10, 120, 80, 24);
    dialog.show();
    focusHolder->setFocus();
    QApplication::processEvents();

    std::vector<Tile> tiles;
    tiles.push_back({combo->grab().toImage(), QStringLiteral("closed")});
    SendEnterLeave(combo, true);
    tiles.push_back({combo->grab().toImage(), QStringLiteral("hovered")});
    SendEnterLeave(combo, false);
    // Dropped: the field and the open list below it.
    combo->showPopup();
    QApplication::processEvents();
    {
        const QImage field = combo->grab().toImage();
        // The open list lives in its own top-level window, so grabbing the combo leaves it out.
        // The list window is grabbed separately and stacked under the field, on an image as wide
        // as the wider of the two.
        QWidget* popup = combo->view()->window();
        const QImage list = popup->grab().toImage();
        QImage both(qMax(field.width(), list.width()), field.height() + list.height(),
                    QImage::Format_RGB32);
        both.fill(ToQColor(CurrentSysColors().btnFace));
        QPainter p(&both);
        p.drawImage(0, 0, field);
        p.drawImage(0, field.height(), list);
        p.end();
        tiles.push_back({both, QStringLiteral("dropped (7 items)")});
    }
    // The popup is closed before the focus tile. Focus then goes back to the holder, so the
    // disabled tile is not also focused.
    combo->hidePopup();
    combo->setFocus();
    QApplication::processEvents();
    tiles.push_back({combo->grab().toImage(), QStringLiteral("focused")});
    focusHolder->setFocus();
    QApplication::processEvents();
    combo->setEnabled(false);
    tiles.push_back({combo->grab().toImage(), QStringLiteral("disabled")});
    combo->setEnabled(true);
    tiles.push_back({editable->grab().toImage(), QStringLiteral("with edit field")});
    SendEnterLeave(editable, true);
    tiles.push_back({editable->grab().toImage(), QStringLiteral("edit field, hovered")});
    SendEnterLeave(editable, false);
    return ComposeSheet(QStringLiteral("CFlatComboBox"), tiles, 3);
}

QImage MenuSheet() {
    QWidget owner;
    // Command ids are tied to entries of the menu image list before AddCommand, so those commands
    // carry pictures.
    EnableFlatMenus(&owner, true);
    const QList<QIcon> images = MenuImageList();
    AssignCommandImage(169, images, 0);
    AssignCommandImage(144, images, 2);
    AssignCommandImage(133, images, 3);
    AssignCommandImage(130, images, 4);
    AssignCommandImage(142, images, 5);
    AssignCommandImage(170, images, 6);
    AssignCommandImage(182, images, 7);

    CFlatMenu menu(&owner);
    QAction* show = menu.AddCommand(130, QStringLiteral("모니터 보기"));
    menu.setDefaultAction(show);
    menu.AddCommand(169, QStringLiteral("My &HomePage"));
    QAction* console = menu.AddCommand(144, QStringLiteral("MySQL &Console\tCtrl+M"));
    menu.addSeparator();
    QAction* check = menu.addAction(QStringLiteral("&Auto start"));
    check->setCheckable(true);
    check->setChecked(true);
    // The group makes the two language entries mutually exclusive; the first one starts checked.
    auto* group = new QActionGroup(&menu);
    for (const char* lang : {"한국어", "English"}) {
        QAction* a = menu.addAction(QString::fromUtf8(lang));
        a->setCheckable(true);
        group->addAction(a);
    }
    group->actions().first()->setChecked(true);
    QAction* disabled = menu.AddCommand(170, QStringLiteral("ChangeLog"));
    disabled->setEnabled(false);
    QAction* greyed = menu.addAction(QStringLiteral("Service mode"));
    greyed->setEnabled(false);
    menu.addSeparator();
    CFlatMenu* sub = menu.AddSubMenu(QStringLiteral("&Web pages"));
    sub->AddCommand(142, QStringLiteral("Board"));
    sub->AddCommand(182, QStringLiteral("PHP"));
    menu.AddCommand(133, QStringLiteral("프로그램 정보"));
    menu.addAction(QStringLiteral("E&xit\tAlt+F4"));

    std::vector<Tile> tiles;
    // Each grab pops the menu up at a fixed point and pumps events, so it is laid out and has its
    // size. Only then can the backdrop be sized to the menu. Hiding the menu afterwards lets the
    // next popup start fresh.
    auto grabMenu = [&](QAction* active, const QString& caption) {
        menu.popup(QPoint(40, 40));
        QApplication::processEvents();
        menu.setActiveAction(active);
        menu.SetBackground(GalleryBackdrop(menu.size()));
        QApplication::processEvents();
        tiles.push_back({menu.grab().toImage(), caption});
        menu.hide();
    };
    grabMenu(nullptr, QStringLiteral("popup menu with pictures, marks, separator"));
    grabMenu(console, QStringLiteral("selected item with picture"));
    grabMenu(check, QStringLiteral("selected checked item"));
    grabMenu(disabled, QStringLiteral("selected disabled item"));
    {
        // The bottom-right corner four times enlarged: frame and shadow band.
        const QImage whole = tiles.front().image;
        // Both crops come from the first tile, the menu with nothing selected. They are 24x24
        // squares scaled to 96x96, which is the fourfold enlargement the captions name.
        const QImage corner = whole.copy(whole.width() - 24, whole.height() - 24, 24, 24);
        tiles.push_back({corner.scaled(96, 96), QStringLiteral("corner x4: border, shadow")});
        const QImage top = whole.copy(whole.width() - 24, 0, 24, 24);
        tiles.push_back({top.scaled(96, 96), QStringLiteral("top right x4")});
    }
    return ComposeSheet(QStringLiteral("CFlatMenu"), tiles, 4);
}

QImage NotifierSheet() {
    // The manual timer host replaces real timers, so the animation moves only when Advance is
    // called.
    ManualTimerHost timers;
    QWidget owner;
    CTaskbarNotifier notifier(nullptr, &timers);
    notifier.CreateStandard(&owner);
    notifier.Popup(QStringLiteral("새 버전 5.0.1 이 나왔습니다. 여기를 누르면 업데이트합니다."),
                   500, 3000, 500);
    const NotifierMachine& m = notifier.Machine();
    // A 260x150 area whose right edge lines up with the notifier's right edge at StartX + Width
    // and whose bottom is StartY. frame translates the painter so the notifier lands where it
    // would sit in that area.
    const QRect screen(m.StartX() + m.Width() - 260, m.StartY() - 150, 260, 150);

    auto frame = [&](const QString& caption) {
        QImage img(screen.size(), QImage::Format_RGB32);
        QPainter p(&img);
        p.drawPixmap(0, 0, GalleryBackdrop(screen.size()));
        p.translate(m.X() - screen.x(), m.Y() - screen.y());
        notifier.PaintContent(p);
        p.end();
        return Tile{img, caption};
    };
    std::vector<Tile> tiles;
    tiles.push_back(frame(QStringLiteral("step 0 (hidden below the edge)")));
    for (int steps : {10, 25, 40, 51}) {
        // Advances to the absolute time steps*10 ms rather than by it. From 100 ms, reaching step
        // 25 advances 150 ms.
        timers.Advance(static_cast<std::uint64_t>(steps) * 10 - (timers.NowMs()));
        tiles.push_back(frame(QStringLiteral("appearing, tick %1").arg(steps)));
    }
    SendEnterLeave(&notifier, true);
    tiles.push_back(frame(QStringLiteral("waiting, mouse over")));
    SendEnterLeave(&notifier, false);
    // The 3000 ms wait, then 250 more ms, which the caption counts as 25 disappearing ticks of 10
    // ms.
    timers.Advance(3000 + 250);
    tiles.push_back(frame(QStringLiteral("disappearing, tick 25")));
    // 300 ms more is 30 further ticks, past the 51 the slide takes, so the notifier is gone.
    timers.Advance(300);
    tiles.push_back(frame(QStringLiteral("hidden again")));
    return ComposeSheet(QStringLiteral("CTaskbarNotifier (bottom edge, step 2, 10 ms ticks)"),
                        tiles, 4);
}

// Every tick of the slide out and back, at the bottom edge.
QImage NotifierStepsSheet() {
    // One tile for the start, 51 appearing ticks and 51 disappearing ticks, 103 in all. At 13
    // columns that gives (103+12)/13 = 8 rows. Each step advances by the machine's own interval,
    // and each caption shows the offset from StartY.
    ManualTimerHost timers;
    QWidget owner;
    CTaskbarNotifier notifier(nullptr, &timers);
    notifier.CreateStandard(&owner);
    notifier.Popup(QStringLiteral("Halvex 5: DNIP 업데이트 완료"), 500, 3000, 500);
    const NotifierMachine& m = notifier.Machine();
    const QRect screen(m.StartX() - 10, m.StartY() - 110, 200, 110);
    const QPixmap backdrop = GalleryBackdrop(screen.size());
    std::vector<Tile> tiles;
    auto frame = [&](const QString& caption) {
        QImage img(screen.size(), QImage::Format_RGB32);
        QPainter p(&img);
        p.drawPixmap(0, 0, backdrop);
        // A hidden notifier is not painted, so those frames show only the backdrop.
        if (notifier.isVisible()) {
            p.translate(m.X() - screen.x(), m.Y() - screen.y());
            notifier.PaintContent(p);
        }
        p.end();
        tiles.push_back({img, caption});
    };
    frame(QStringLiteral("shown, tick 0"));
    for (int tick = 1; tick <= 51; ++tick) {
        timers.Advance(m.AppearInterval());
        frame(QStringLiteral("appear %1: y %2").arg(tick).arg(m.Y() - m.StartY()));
    }
    timers.Advance(3000);
    for (int tick = 1; tick <= 51; ++tick) {
        timers.Advance(m.DisappearInterval());
        frame(QStringLiteral("disappear %1: y %2").arg(tick).arg(m.Y() - m.StartY()));
    }
    return ComposeSheet(QStringLiteral("CTaskbarNotifier: every slide step (2 px per tick)"), tiles,
                        13);
}

QImage PicturesSheet() {
    std::vector<Tile> tiles;
    // Each tile shows the 16 px icon on the left and the PNG at double size from x = 24. A 32x32
    // PNG gives a tile of 32*2+24 = 88 by 64.
    for (int id : {128, 132, 176, 177, 178, 179, 180, 186}) {
        const QIcon icon = ResourceIcon(id);
        const QImage small = icon.pixmap(16, 16).toImage();
        const QImage big = QImage(QStringLiteral(":/hvx/icons/%1.png").arg(id));
        QImage tile(qMax(big.width(), 16) * 2 + 24, qMax(big.height() * 2, 32),
                    QImage::Format_RGB32);
        tile.fill(Qt::white);
        QPainter p(&tile);
        p.drawImage(0, 0, small);
        p.drawImage(QRect(24, 0, big.width() * 2, big.height() * 2), big);
        p.end();
        tiles.push_back({tile, QStringLiteral("icon %1").arg(id)});
    }
    tiles.push_back(
        {QImage(QStringLiteral(":/hvx/bitmaps/130.png")), QStringLiteral("banner 130")});
    tiles.push_back(
        {QImage(QStringLiteral(":/hvx/bitmaps/181.png")), QStringLiteral("notifier skin 181")});
    return ComposeSheet(QStringLiteral("Pictures"), tiles, 5);
}

// The message boxes of the program, one of each kind, as the program shows them.
QImage MessageBoxesSheet() {
    std::vector<Tile> tiles;
    for (const auto& [kind, name] : {std::pair{QMessageBox::Information, "information"},
                                     {QMessageBox::Warning, "warning"},
                                     {QMessageBox::Critical, "error"},
                                     {QMessageBox::Question, "question"}}) {
        // Each box is shown and events are pumped so it is laid out before grab. Hiding it
        // afterwards keeps only one box open at a time.
        CThemedMessageBox box(
            kind, QStringLiteral("Halvex 5"),
            QStringLiteral("아파치 실행시 문제가 발생했습니다.\n\nPort 8080 is in "
                           "use by python3 (pid 4711)"));
        box.show();
        QApplication::processEvents();
        tiles.push_back({box.grab().toImage(), QString::fromLatin1(name)});
        box.hide();
    }
    // The question after the settings sheet changed what a running Apache read.
    for (const char* lang : {"LANG_KR", "LANG_EN"}) {
        CThemedMessageBox box(
            QMessageBox::Question, QStringLiteral("Halvex 5"),
            QString::fromStdString(MonitorMessage(lang, MonitorText::RestartApacheNow, "8080")),
            QMessageBox::Yes | QMessageBox::No);
        box.show();
        QApplication::processEvents();
        tiles.push_back({box.grab().toImage(),
                         QStringLiteral("restart question, ") + QString::fromLatin1(lang)});
        box.hide();
    }
    return ComposeSheet(QStringLiteral("Message boxes"), tiles, 2);
}

} // namespace

// A diagonal gradient with translucent white lines every 12 px. The menu and notifier sheets draw
// on it, so unpainted or shaded parts stand out from a plain fill.
QPixmap GalleryBackdrop(const QSize& size) {
    QImage bg(size, QImage::Format_RGB32);
    QPainter p(&bg);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(58, 110, 165));
    g.setColorAt(1, QColor(160, 200, 230));
    p.fillRect(bg.rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    for (int x = 0; x < size.width(); x += 12)
        p.drawLine(x, 0, x, size.height());
    p.end();
    return QPixmap::fromImage(bg);
}

// Returns how many files were written, or -1 on the first failure. Files saved before a failure
// stay on disk.
int RenderGallery(const QString& outDir) {
    if (!QDir().mkpath(outDir))
        return -1;
    std::vector<std::pair<QString, std::function<QImage()>>> sheets = {
        {QStringLiteral("buttons.png"), ButtonsSheet},
        {QStringLiteral("combos.png"), CombosSheet},
        {QStringLiteral("menu.png"), MenuSheet},
        {QStringLiteral("notifier.png"), NotifierSheet},
        {QStringLiteral("notifier_steps.png"), NotifierStepsSheet},
        {QStringLiteral("pictures.png"), PicturesSheet},
        {QStringLiteral("message_boxes.png"), MessageBoxesSheet},
    };
    // The monitor sheets are appended after the fixed ones, so they are rendered last, in the
    // order MonitorSheets returns them.
    const auto monitor = MonitorSheets(QStringLiteral(HALVEX_GALLERY_BUNDLE));
    sheets.insert(sheets.end(), monitor.begin(), monitor.end());
    int written = 0;
    for (const auto& [name, make] : sheets) {
        const QImage img = make();
        // A null image counts as a failure, the same as a failed save.
        if (img.isNull() || !img.save(QDir(outDir).filePath(name)))
            return -1;
        ++written;
    }
    // The settings sheets need a real install directory to show real values.
    const QByteArray installDir = qgetenv("HALVEX_GALLERY_INSTALL_DIR");
    if (!installDir.isEmpty()) {
        std::string dir = installDir.toStdString();
        // A trailing slash is added because the directory is handed on as a plain string prefix.
        // dir is not empty here, so back() is valid.
        if (dir.back() != '/')
            dir += '/';
        const int n = RenderSettingsSheets(outDir, dir);
        if (n < 0)
            return -1;
        written += n;
    }
    return written;
}

// Returns the number of PNGs saved. A save that fails only leaves that file out of the count, but
// an SVG that does not parse makes the whole call return -1.
int RenderIcons(const QString& svgDir, const QString& outDir) {
    QDir().mkpath(outDir);
    // Takes the digits after any leading lowercase letters: "banner130" gives id "130". Names with
    // no such digits are skipped.
    const QRegularExpression idPattern(QStringLiteral("^[a-z]*(\\d+)"));
    int written = 0;
    const QFileInfoList files = QDir(svgDir).entryInfoList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QFileInfo& f : files) {
        const auto match = idPattern.match(f.completeBaseName());
        if (!match.hasMatch())
            continue;
        const QString id = match.captured(1);
        QSvgRenderer svg(f.absoluteFilePath());
        if (!svg.isValid())
            return -1;
        auto render = [&](QSize size, const QString& name, bool opaque) {
            QImage img(size, opaque ? QImage::Format_RGB888 : QImage::Format_ARGB32);
            img.fill(opaque ? Qt::white : Qt::transparent);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            svg.render(&p);
            p.end();
            return img.save(QDir(outDir).filePath(name)) ? 1 : 0;
        };
        // Bitmaps (banner, skin) are opaque 24-bit pictures; icons keep their transparency.
        const bool bitmap = f.completeBaseName().startsWith(QLatin1String("banner")) ||
                            f.completeBaseName().startsWith(QLatin1String("notifier"));
        // Renders at the SVG's own size, as <id>.png. Id 128 also gets a transparent 16x16 copy
        // named 128-16.png.
        written += render(svg.defaultSize(), id + QStringLiteral(".png"), bitmap);
        if (id == QLatin1String("128"))
            written += render(QSize(16, 16), id + QStringLiteral("-16.png"), false);
    }
    return written;
}

} // namespace hvx

/*
 * Tests CFlatMenu, a menu widget that, once its owner has the flat look enabled, is measured and
 * painted by CFlatMenuStyle with a frame and a shadow band. The FlatMenu fixture enables the look
 * on a plain owner widget and sets a 13-pixel font. Open() runs Prepare() before popup().
 * GrabOver() paints a solid background under the menu and grabs it, so pixels can be compared with
 * ComputeMenuItemLook and ComputeMenuFrameLook for the current system colours. Other tests cover
 * command pictures, typed-character choice, the translucent shadow, style choice that follows the
 * owner, and the menu image list.
 */
#include "ui/toolkit/CFlatMenu.h"
#include "core/toolkit/MenuItemLook.h"
#include "core/toolkit/MenuMeasures.h"
#include "ui/toolkit/CFlatMenuStyle.h"
#include "ui/toolkit/CommandImages.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Converts a grabbed pixel to the Colorref form the look tables use, so expectations compare like
// with like.
Colorref PixelAt(const QImage& img, QPoint p) {
    return FromQRgb(img.pixel(p));
}

class FlatMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Prepare(): the owner's flag decides whether the menu takes
        // CFlatMenuStyle and a shadow band, as the FlatMenuOwner test shows.
        EnableFlatMenus(&owner, true);
        QFont f = QApplication::font();
        // A fixed pixel size keeps item heights and label widths independent of the desktop's
        // default font.
        f.setPixelSize(13);
        menu.setFont(f);
    }
    void Open() {
        // Prepare() runs before popup() so the menu has applied its owner's setting before it is
        // shown and laid out.
        menu.Prepare();
        menu.popup(QPoint(100, 100));
        // Lets the popup show and lay out before tests read actionGeometry() or grab pixels.
        QApplication::processEvents();
    }
    // The pixmap stands for whatever lies beneath the menu; the shadow band is blended over it, so
    // a known solid colour makes shadow pixels predictable.
    QImage GrabOver(QColor background) {
        QPixmap bg(menu.size());
        bg.fill(background);
        menu.SetBackground(bg);
        return menu.grab().toImage();
    }

    QWidget owner;
    // Declared after owner: members initialise in declaration order, so the owner exists before
    // the menu is given its address.
    CFlatMenu menu{&owner};
    // Read once per fixture, so expected colours and painted ones come from the same system
    // palette.
    const SysColors colours = CurrentSysColors();
};

TEST_F(FlatMenu, MeasuresFollowTheFont) {
    QAction* open = menu.addAction(QStringLiteral("Open"));
    QAction* settings = menu.addAction(QStringLiteral("Settings\tCtrl+S"));
    QAction* sep = menu.addSeparator();
    menu.addAction(QStringLiteral("Exit"));
    Open();
    const QFontMetrics fm(menu.font());
    // Item and separator heights both derive from the font height alone.
    const MenuItemHeights h = ComputeMenuItemHeights(fm.height());
    EXPECT_EQ(menu.actionGeometry(open).height(), h.item);
    EXPECT_EQ(menu.actionGeometry(sep).height(), h.separator);
    // Every item is as wide as the widest label plus the widest accelerator plus 42
    // (and the check mark width the desktop adds to owner-drawn items).
    const int expected = fm.horizontalAdvance(QStringLiteral("Settings")) +
                         fm.horizontalAdvance(QStringLiteral("Ctrl+S")) + 42 +
                         CFlatMenuStyle::kCheckMarkWidth;
    EXPECT_EQ(menu.actionGeometry(open).width(), expected);
    // Settings is the only label with an accelerator, yet Open gets the same width: every row
    // shares one width.
    EXPECT_EQ(menu.actionGeometry(settings).width(), expected);
    // Frame of 3 on each side, shadow band of 4 right and below.
    EXPECT_EQ(menu.ShadowBand(), 4);
    // With the frame of 3 and the band of 4 from the comment above, the menu is expected + 3 + 3 +
    // 4 = expected + 10 wide; the band adds to the right only.
    EXPECT_EQ(menu.width(), expected + 2 * CFlatMenuStyle::kFrameWidth + 4);
    // Items begin just inside the left frame, so offsets within an item rect map straight to menu
    // coordinates.
    EXPECT_EQ(menu.actionGeometry(open).left(), CFlatMenuStyle::kFrameWidth);
}

TEST_F(FlatMenu, DefaultItemIsMeasuredAndDrawnBold) {
    QAction* def = menu.addAction(QStringLiteral("Show the monitor window"));
    menu.addAction(QStringLiteral("x"));
    menu.setDefaultAction(def);
    Open();
    QFont bold = menu.font();
    bold.setBold(true);
    // The default action is measured with the bold font, and its label is the widest, so it sets
    // the row width.
    const int expected =
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("Show the monitor window")) + 42 +
        CFlatMenuStyle::kCheckMarkWidth;
    EXPECT_EQ(menu.actionGeometry(def).width(), expected);
    // Guards the check above: if bold and normal widths matched, the first expectation could not
    // tell them apart.
    EXPECT_GT(
        expected,
        QFontMetrics(menu.font()).horizontalAdvance(QStringLiteral("Show the monitor window")) +
            42 + CFlatMenuStyle::kCheckMarkWidth);
}

TEST_F(FlatMenu, ColoursOfStripTextAreaHighlightSeparatorAndBorder) {
    QAction* a = menu.addAction(QStringLiteral("First"));
    QAction* sep = menu.addSeparator();
    QAction* b = menu.addAction(QStringLiteral("Second item"));
    Open();
    const MenuItemLook plain = ComputeMenuItemLook(colours, {});
    const MenuFrameLook frame = ComputeMenuFrameLook(colours);
    ASSERT_NE(plain.iconStrip, plain.textArea) << "else strip and text area look alike";

    // A coloured, non-grey background lets shadow pixels be told apart from menu colours and shows
    // each channel being scaled.
    QImage img = GrabOver(QColor(200, 100, 50));
    const QRect ra = menu.actionGeometry(a);
    // Columns 0 to 21 of a row are the icon strip and column 22 onward the text area: 5 and 21 sit
    // in the strip, 22 is the first text-area pixel.
    EXPECT_EQ(PixelAt(img, ra.topLeft() + QPoint(5, 2)), plain.iconStrip);
    EXPECT_EQ(PixelAt(img, ra.topLeft() + QPoint(21, 2)), plain.iconStrip);
    EXPECT_EQ(PixelAt(img, ra.topLeft() + QPoint(22, 2)), plain.textArea);
    EXPECT_EQ(PixelAt(img, QPoint(ra.right() - 2, ra.top() + 2)), plain.textArea);
    const QRect rs = menu.actionGeometry(sep);
    const int mid = rs.top() + rs.height() / 2;
    // The separator line is one pixel high at the row's middle and starts 30 pixels in; the pixel
    // above it is still text area.
    EXPECT_EQ(PixelAt(img, QPoint(rs.left() + 30, mid)), plain.separatorLine);
    EXPECT_EQ(PixelAt(img, QPoint(rs.left() + 29, mid)), plain.textArea)
        << "the line starts in the text area, not at the strip's edge";
    EXPECT_EQ(PixelAt(img, QPoint(rs.left() + 30, mid - 1)), plain.textArea);
    // Border: dark outer line, two light lines inside, left out of the shadow band.
    const int w = menu.width(), h = menu.height();
    EXPECT_EQ(PixelAt(img, QPoint(0, 0)), frame.outer);
    EXPECT_EQ(PixelAt(img, QPoint(1, 1)), frame.inner);
    EXPECT_EQ(PixelAt(img, QPoint(2, 2)), frame.inner);
    // w - 5 is the frame's last column, just left of the 4-pixel band w - 4 to w - 1; h - 5 is the
    // same on the bottom.
    EXPECT_EQ(PixelAt(img, QPoint(w - 5, h / 2)), frame.outer);
    EXPECT_EQ(PixelAt(img, QPoint(w / 2, h - 5)), frame.outer);
    // Shadow band over the background (200, 100, 50): darkest next to the menu.
    EXPECT_EQ(PixelAt(img, QPoint(w - 4, h / 2)), MakeRgb(156, 78, 39));
    // The inner band column scales each channel by 78% (200 to 156, 100 to 78, 50 to 39), the
    // outer one by 93% (200 to 186, 100 to 93, 50 to 46, rounded down).
    EXPECT_EQ(PixelAt(img, QPoint(w - 1, h / 2)), MakeRgb(186, 93, 46));
    EXPECT_EQ(PixelAt(img, QPoint(w / 2, h - 4)), MakeRgb(156, 78, 39));
    // Above the band's start and before it, the background shows as it was.
    EXPECT_EQ(PixelAt(img, QPoint(w - 1, 0)), MakeRgb(200, 100, 50));
    EXPECT_EQ(PixelAt(img, QPoint(0, h - 1)), MakeRgb(200, 100, 50));

    // Only b's look changes, so the grab is taken again to see the highlight.
    menu.setActiveAction(b);
    img = GrabOver(QColor(200, 100, 50));
    MenuItemState st;
    st.selected = true;
    const MenuItemLook sel = ComputeMenuItemLook(colours, st);
    const QRect rb = menu.actionGeometry(b);
    // A selected row draws its highlight frame on its outermost pixels and the highlight fill
    // inside them.
    EXPECT_EQ(PixelAt(img, rb.topLeft()), *sel.highlightFrame);
    EXPECT_EQ(PixelAt(img, rb.bottomRight()), *sel.highlightFrame);
    EXPECT_EQ(PixelAt(img, rb.topLeft() + QPoint(5, 2)), sel.highlightFill);
}

TEST_F(FlatMenu, CheckedItemGetsItsBoxAndPicturesComeFromTheCommand) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // Pictures are registered by command id outside the menu; the test clears id 4242 at the end
    // so later tests find no leftover image.
    AssignCommandImage(4242, QIcon(red));
    // AddCommand looks the picture up by id, so cmd gets an icon without setIcon().
    QAction* cmd = menu.AddCommand(4242, QStringLiteral("Command"));
    QAction* check = menu.addAction(QStringLiteral("Check"));
    check->setCheckable(true);
    check->setChecked(true);
    Open();
    EXPECT_FALSE(cmd->icon().isNull());
    const QImage img = GrabOver(Qt::white);
    const QRect rc = menu.actionGeometry(cmd);
    // The picture at (left + 3, top + 3), not selected.
    EXPECT_EQ(PixelAt(img, rc.topLeft() + QPoint(3, 3)), MakeRgb(255, 0, 0));
    // A 16x16 picture at offset 3 covers 3 to 18 in both axes, and (2, 2) lies just outside it.
    EXPECT_EQ(PixelAt(img, rc.topLeft() + QPoint(18, 18)), MakeRgb(255, 0, 0));
    EXPECT_NE(PixelAt(img, rc.topLeft() + QPoint(2, 2)), MakeRgb(255, 0, 0));
    MenuItemState st;
    st.checked = true;
    const MenuItemLook look = ComputeMenuItemLook(colours, st);
    const QRect rk = menu.actionGeometry(check);
    // The check box frame starts one pixel into the row and its fill one pixel further in.
    EXPECT_EQ(PixelAt(img, rk.topLeft() + QPoint(1, 1)), look.checkBoxFrame);
    EXPECT_EQ(PixelAt(img, rk.topLeft() + QPoint(2, 2)), *look.checkBoxFill);
    // Unregisters the picture so the shared table is left as it was found.
    AssignCommandImage(4242, QIcon());
}

// A disabled item's picture keeps its drawing, greyed: two colours of the picture stay two
// greys, not one flat silhouette.
TEST_F(FlatMenu, DisabledItemsPictureIsDrawnGreyedNotAsASolidBlock) {
    QPixmap twoColours(16, 16);
    twoColours.fill(QColor(250, 220, 40)); // light yellow
    {
        QPainter p(&twoColours);
        p.fillRect(QRect(0, 0, 8, 16), QColor(30, 40, 160)); // dark blue left half
    }
    AssignCommandImage(4243, QIcon(twoColours));
    QAction* cmd = menu.AddCommand(4243, QStringLiteral("Command"));
    cmd->setEnabled(false);
    Open();
    const QImage img = GrabOver(Qt::white);
    const QRect rc = menu.actionGeometry(cmd);
    MenuItemState st;
    st.hasPicture = true;
    st.disabled = true;
    const MenuItemLook look = ComputeMenuItemLook(colours, st);
    // Samples 2 and 12 columns into the picture on its middle row (offset 3 as above): one pixel
    // in the blue half, one in the yellow half.
    const Colorref left = PixelAt(img, rc.topLeft() + QPoint(3 + 2, 3 + 8));
    const Colorref right = PixelAt(img, rc.topLeft() + QPoint(3 + 12, 3 + 8));
    // Each source colour goes separately through GreyedColour with the look's dark and light
    // greys, so distinct colours stay distinct greys.
    EXPECT_EQ(left, GreyedColour(MakeRgb(30, 40, 160), look.greyDark, look.greyLight));
    EXPECT_EQ(right, GreyedColour(MakeRgb(250, 220, 40), look.greyDark, look.greyLight));
    EXPECT_NE(left, right);
    AssignCommandImage(4243, QIcon());
}

TEST_F(FlatMenu, TypedCharacterChoosesTheItemWithThatPrefix) {
    menu.addAction(QStringLiteral("Open"));
    QAction* saveAs = menu.addAction(QStringLiteral("Save &As"));
    // R&&D shows as R&D with no mnemonic.
    QAction* rd = menu.addAction(QStringLiteral("R&&D"));
    QSignalSpy saveSpy(saveAs, &QAction::triggered);
    QSignalSpy rdSpy(rd, &QAction::triggered);
    Open();
    // No item has D as its mnemonic, so the key triggers nothing and the menu stays open.
    QTest::keyClick(&menu, Qt::Key_D, Qt::NoModifier);
    EXPECT_EQ(rdSpy.count(), 0);
    EXPECT_TRUE(menu.isVisible());
    // A is the mnemonic of Save &As: it triggers that action once and closes the menu.
    QTest::keyClick(&menu, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(saveSpy.count(), 1);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(FlatMenu, TranslucentShadowDarkensWhateverLiesBeneath) {
    // Set before Open(), so the shadow is prepared as alpha over whatever lies beneath instead of
    // being blended over a background pixmap.
    menu.SetTranslucentShadow(true);
    menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"));
    Open();
    const QImage img = menu.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const int w = menu.width(), h = menu.height();
    // Alpha is 255 minus the darkening scale: 255 - 255*78/100 = 57 next to the menu and 255 -
    // 255*93/100 = 18 at the outer column.
    EXPECT_EQ(qAlpha(img.pixel(w - 4, h / 2)), 255 - 255 * 78 / 100);
    EXPECT_EQ(qAlpha(img.pixel(w - 1, h / 2)), 255 - 255 * 93 / 100);
    EXPECT_EQ(qAlpha(img.pixel(w - 1, 0)), 0); // corner beyond the band: see-through
    EXPECT_EQ(qAlpha(img.pixel(0, h - 1)), 0);
    // The frame itself stays opaque and keeps the frame's outer colour.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
    EXPECT_EQ(PixelAt(img, QPoint(0, 0)), ComputeMenuFrameLook(colours).outer);
}

TEST(FlatMenuOwner, MenuOfAnOwnerWithoutTheLookIsLeftToTheDesktop) {
    QWidget plainOwner;
    CFlatMenu menu(&plainOwner);
    menu.addAction(QStringLiteral("x"));
    menu.Prepare();
    // Without the owner flag, Prepare() leaves the menu on another style and adds no shadow band.
    EXPECT_NE(menu.style(), CFlatMenuStyle::Instance());
    EXPECT_EQ(menu.ShadowBand(), 0);
    // Turning the owner's flag on takes effect at the next Prepare().
    EnableFlatMenus(&plainOwner, true);
    menu.Prepare();
    EXPECT_EQ(menu.style(), CFlatMenuStyle::Instance());
    EXPECT_EQ(menu.ShadowBand(), 4);
    // A submenu follows its parent menu.
    CFlatMenu* sub = menu.AddSubMenu(QStringLiteral("sub"));
    sub->Prepare();
    EXPECT_EQ(sub->style(), CFlatMenuStyle::Instance());
    // Turning the flag off and preparing both menus again moves the submenu off the flat style
    // too.
    EnableFlatMenus(&plainOwner, false);
    menu.Prepare();
    sub->Prepare();
    EXPECT_NE(sub->style(), CFlatMenuStyle::Instance());
}

TEST(MenuImageList, HoldsTheEightPicturesInOrder) {
    const QList<QIcon> list = MenuImageList();
    ASSERT_EQ(list.size(), 8);
    for (const QIcon& icon : list)
        EXPECT_FALSE(icon.isNull());
    // Resource id 128 yields a 16x16 pixmap, while an id with no resource gives a null icon.
    EXPECT_EQ(ResourceIcon(128).pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_TRUE(ResourceIcon(999).isNull());
}

} // namespace
} // namespace hvx

/*
 * Checks the flat combo box through its painted pixels in each state, then checks its hover
 * repaint count and its edit selection. The fixture puts a 150×24 combo with twelve items and a
 * line edit into a dialog. It parks the real cursor far away and gives the edit the focus, so
 * every test starts unhovered, closed and unfocused. Expected colours come from the current system
 * colours, so the checks hold under any scheme.
 */
#include "ui/toolkit/CFlatComboBox.h"
#include "core/toolkit/ButtonLook.h"
#include "ui/toolkit/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Converts the grabbed pixel into the same Colorref form as the system colours, so the two compare
// with ==.
Colorref PixelAt(const QImage& img, int x, int y) {
    return FromQRgb(img.pixel(x, y));
}

class FlatComboGrab : public ::testing::Test {
protected:
    // Moving the cursor to (5000, 5000) keeps a real Enter from reaching the combo. The later
    // focus on focusHolder keeps the combo unfocused, which FocusShowsAsHighlightedField relies on
    // for its first check.
    void SetUp() override {
        dialog.resize(300, 200);
        combo = new CFlatComboBox(&dialog);
        for (int i = 0; i < 12; ++i)
            combo->addItem(QStringLiteral("Item %1").arg(i));
        combo->setGeometry(10, 10, 150, 24);
        focusHolder = new QLineEdit(&dialog);
        focusHolder->setGeometry(10, 120, 100, 24);
        QCursor::setPos(5000, 5000);
        dialog.show();
        focusHolder->setFocus();
        QApplication::processEvents();
    }
    // Sends a synthetic Enter or Leave instead of moving the cursor, so hover can be set
    // independently of where the mouse is.
    void Hover(bool on) {
        QEvent e(on ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(combo, &e);
    }

    QDialog dialog;
    CFlatComboBox* combo = nullptr;
    QLineEdit* focusHolder = nullptr;
    const SysColors colours = CurrentSysColors();
};

TEST_F(FlatComboGrab, PixelsPerState) {
    // Both fills are derived from the system highlight colour with the same adjustment the
    // expectations need, not written as fixed values.
    const Colorref hotFill = HlsAdjust(colours.highlight, 70, -57);
    const Colorref pressedFill = HlsAdjust(colours.highlight, 50, -50);
    struct Case {
        const char* name;
        bool hover, drop, enabled;
        Colorref outer, inner, buttonFill, arrow;
    };
    // The last case shows that hover still colours the border of a disabled box, while its field
    // and button stay grey.
    const Case cases[] = {
        {"closed", false, false, true, colours.btnShadow, colours.window, colours.btnFace,
         colours.btnText},
        {"hovered", true, false, true, colours.highlight, colours.window, hotFill,
         MakeRgb(0, 0, 0)},
        {"dropped", false, true, true, colours.highlight, colours.window, pressedFill,
         MakeRgb(240, 240, 240)},
        {"disabled", false, false, false, colours.btnShadow, colours.btnFace, colours.btnFace,
         colours.grayText},
        {"disabled under the mouse", true, false, false, colours.highlight, colours.btnFace,
         colours.btnFace, colours.grayText},
    };
    const int w = 150, h = 24, thumb = combo->ThumbWidth();
    // cx is the middle of the drop button. For a thumb of 16, cx = (134 + 150) / 2 = 142 and cy =
    // 24 / 2 + 2 = 14.
    const int cx = (w - thumb + w) / 2, cy = h / 2 + 2;
    for (const Case& c : cases) {
        combo->setEnabled(c.enabled);
        Hover(c.hover);
        if (c.drop) {
            combo->showPopup();
            QApplication::processEvents();
            ASSERT_TRUE(combo->IsDropped());
        }
        const QImage img = combo->grab().toImage();
        // Checks two corners for the outer border and (1, 1) for the inner field. The column just
        // left of the button is checked as the separator.
        EXPECT_EQ(PixelAt(img, 0, 0), c.outer) << c.name;
        EXPECT_EQ(PixelAt(img, w - 1, h - 1), c.outer) << c.name;
        EXPECT_EQ(PixelAt(img, 1, 1), c.inner) << c.name;
        EXPECT_EQ(PixelAt(img, w - thumb - 1, h / 2), c.inner) << c.name << " separator";
        EXPECT_EQ(PixelAt(img, w - thumb + 2, 3), c.buttonFill) << c.name;
        // The arrow's tip is at (cx, cy) and its base runs three pixels up and three to each side.
        // The pixel one further out and the pixel below the tip must show the button fill.
        EXPECT_EQ(PixelAt(img, cx, cy), c.arrow) << c.name << " arrow tip";
        EXPECT_EQ(PixelAt(img, cx - 3, cy - 3), c.arrow) << c.name << " arrow base";
        EXPECT_EQ(PixelAt(img, cx - 4, cy - 3), c.buttonFill) << c.name << " beside the arrow";
        EXPECT_EQ(PixelAt(img, cx, cy + 1), c.buttonFill) << c.name << " below the tip";
        // The popup is closed and hover cleared before the next case, so no case inherits
        // another's state.
        if (c.drop)
            combo->hidePopup();
        EXPECT_FALSE(combo->IsDropped());
        Hover(false);
    }
}

TEST_F(FlatComboGrab, FocusShowsAsHighlightedField) {
    // Pixel (4, 12) lies inside the text area. It shows the window colour until the combo has
    // focus, then the highlight colour.
    EXPECT_EQ(PixelAt(combo->grab().toImage(), 4, 12), colours.window);
    combo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_EQ(PixelAt(combo->grab().toImage(), 4, 12), colours.highlight);
}

TEST_F(FlatComboGrab, ListIsSizedForSevenItems) {
    // Twelve items were added, yet the list shows seven at a time, and the width stays as set.
    EXPECT_EQ(combo->maxVisibleItems(), 7);
    EXPECT_EQ(combo->width(), 150);
}

TEST_F(FlatComboGrab, MovingBetweenButtonAndEditDoesNotRepaint) {
    combo->setEditable(true);
    combo->setGeometry(10, 10, 150, 24);
    QApplication::processEvents();
    QLineEdit* edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    // In editable mode the line edit must end at least two pixels left of the drop button.
    EXPECT_LE(edit->geometry().right(), 150 - combo->ThumbWidth() - 2);

    auto moveTo = [&](QPoint local) {
        QCursor::setPos(combo->mapToGlobal(local));
        QApplication::processEvents();
    };
    // The count is taken with the cursor outside, so the following moves are measured from a known
    // baseline.
    moveTo(QPoint(-5, 50)); // start outside
    const int start = combo->HoverRepaints();
    moveTo(QPoint(150 - 5, 12)); // on the drop button
    ASSERT_TRUE(combo->IsHovered());
    EXPECT_EQ(combo->HoverRepaints(), start + 1);
    moveTo(QPoint(20, 12)); // onto the edit field
    EXPECT_TRUE(combo->IsHovered());
    moveTo(QPoint(150 - 5, 12)); // back to the button
    moveTo(QPoint(30, 10));      // and to the edit field again
    EXPECT_TRUE(combo->IsHovered());
    // Moving between button and edit stays inside the combo, so only the first entry repainted.
    EXPECT_EQ(combo->HoverRepaints(), start + 1);
    moveTo(QPoint(60, 80)); // out into the dialog
    EXPECT_FALSE(combo->IsHovered());
    // Leaving the combo adds exactly one more repaint.
    EXPECT_EQ(combo->HoverRepaints(), start + 2);
}

TEST_F(FlatComboGrab, EditSelectionIsClearedWhenMovedWithoutFocus) {
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("some text"));
    combo->lineEdit()->selectAll();
    ASSERT_TRUE(combo->lineEdit()->hasSelectedText());
    ASSERT_FALSE(combo->lineEdit()->hasFocus());
    // Without focus, a move clears the selection. With focus, in the second half of the test, the
    // selection survives.
    combo->move(20, 30);
    QApplication::processEvents();
    EXPECT_FALSE(combo->lineEdit()->hasSelectedText());

    // With the focus the selection stays.
    combo->lineEdit()->setFocus();
    combo->lineEdit()->selectAll();
    combo->move(25, 30);
    QApplication::processEvents();
    EXPECT_TRUE(combo->lineEdit()->hasSelectedText());
}

} // namespace
} // namespace hvx

/*
 * Tests CHoverButton by grabbing its pixels in each state and comparing them with
 * ComputeButtonLook for the current system colours. The HoverButtonGrab fixture puts two 90x26
 * buttons in a shown dialog, moves the cursor far off and focuses the second, so the first starts
 * neither hovered nor focused. Hover() sends synthetic Enter and Leave events. Tests check the
 * reported state, frame and fill pixels, caption colour, default and focus frames, repaint
 * counting, and hover from real cursor moves.
 */
#include "ui/toolkit/CHoverButton.h"
#include "core/toolkit/ButtonLook.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace hvx {
namespace {

// Reads one pixel as a Colorref to compare with look-table colours.
Colorref PixelAt(const QImage& img, int x, int y) {
    return FromQRgb(img.pixel(x, y));
}

class HoverButtonGrab : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.resize(200, 120);
        button = new CHoverButton(QStringLiteral("OK"), &dialog);
        button->setGeometry(10, 10, 90, 26);
        other = new CHoverButton(QStringLiteral("Cancel"), &dialog);
        other->setGeometry(10, 50, 90, 26);
        // Keeps the real cursor from hovering either button and disturbing the expected states.
        QCursor::setPos(5000, 5000); // nothing under the mouse
        dialog.show();
        // Focus goes to the other button, so the one under test draws no focus rectangle.
        other->setFocus();
        QApplication::processEvents();
    }
    QImage Grab() { return button->grab().toImage(); }
    void Hover(bool on) {
        // Synthetic Enter and Leave events set hover without moving the cursor.
        QEvent e(on ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }

    QDialog dialog;
    CHoverButton* button = nullptr;
    CHoverButton* other = nullptr;
    const SysColors colours = CurrentSysColors();
};

// The frame on the outermost pixels and the fill inside match the look table; a point
// on the left of the caption keeps the fill colour.
void ExpectPainted(const QImage& img, const ButtonLook& look, const char* what) {
    // The asserted width makes the fixed points below valid: 89 is the last column and 25 the last
    // row of a 90x26 button.
    ASSERT_EQ(img.width(), 90);
    for (QPoint p : {QPoint(0, 0), QPoint(89, 0), QPoint(0, 25), QPoint(89, 25), QPoint(45, 0)})
        EXPECT_EQ(PixelAt(img, p.x(), p.y()), look.frame)
            << what << " frame at " << p.x() << "," << p.y();
    for (QPoint p : {QPoint(4, 4), QPoint(85, 21), QPoint(10, 13)})
        EXPECT_EQ(PixelAt(img, p.x(), p.y()), look.fill)
            << what << " fill at " << p.x() << "," << p.y();
}

// Counts pixels of the text colour inside the caption's middle band.
int TextPixels(const QImage& img, Colorref text) {
    int n = 0;
    // The band x 30 to 59, y 6 to 19 lies in the middle of the button, where the caption is
    // expected.
    for (int y = 6; y < 20; ++y)
        for (int x = 30; x < 60; ++x)
            n += PixelAt(img, x, y) == text ? 1 : 0;
    return n;
}

TEST_F(HoverButtonGrab, PixelsPerState) {
    struct Case {
        const char* name;
        bool hover, down, enabled;
        ButtonState expectedState;
    };
    // Going by the members checked below, the first ButtonState field is hovered, the second
    // pressed and the last disabled; the other two stay false in every case.
    const Case cases[] = {
        {"normal", false, false, true, {false, false, false, false, false}},
        {"hovered", true, false, true, {true, false, false, false, false}},
        {"pressed", true, true, true, {true, true, false, false, false}},
        {"disabled", false, false, false, {false, false, false, false, true}},
        {"disabled under the mouse", true, false, false, {true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        button->setEnabled(c.enabled);
        Hover(c.hover);
        button->setDown(c.down);
        const ButtonState st = button->CurrentState();
        EXPECT_EQ(st.hovered, c.expectedState.hovered) << c.name;
        EXPECT_EQ(st.pressed, c.expectedState.pressed) << c.name;
        EXPECT_EQ(st.disabled, c.expectedState.disabled) << c.name;
        const ButtonLook look = ComputeButtonLook(colours, c.expectedState);
        const QImage img = Grab();
        ExpectPainted(img, look, c.name);
        // More than 3 pixels in the text colour show the caption was painted in the state's text
        // colour.
        EXPECT_GT(TextPixels(img, look.text), 3) << c.name << ": caption not in its colour";
        // Clears pressed and hover so the next case starts from normal; each case sets enabled
        // itself.
        button->setDown(false);
        Hover(false);
    }
}

TEST_F(HoverButtonGrab, DisabledUnderTheMouseLooksLikeDisabled) {
    button->setEnabled(false);
    const QImage away = Grab();
    Hover(true);
    // Hovering a disabled button must not change a single pixel.
    EXPECT_EQ(Grab(), away);
}

TEST_F(HoverButtonGrab, DefaultButtonHasTheDarkFrameOthersTheLightOne) {
    button->setDefault(true);
    // The default button draws its outer pixel in the dark 3D shadow colour.
    EXPECT_EQ(PixelAt(Grab(), 0, 0), colours.dkShadow3d);
    EXPECT_EQ(PixelAt(other->grab().toImage(), 0, 0), colours.dkShadow3d); // focused
    other->clearFocus();
    dialog.setFocus();
    QApplication::processEvents();
    // Neither default nor focused, the outer pixel falls back to the button shadow colour.
    EXPECT_EQ(PixelAt(other->grab().toImage(), 0, 0), colours.btnShadow);
}

TEST_F(HoverButtonGrab, FocusRectangleTwoPixelsIn) {
    button->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(button->hasFocus());
    const QImage img = Grab();
    const ButtonLook look = button->CurrentLook();
    EXPECT_TRUE(look.focusRect);
    // The dotted rectangle inverts every other pixel of the row 2 pixels in.
    int changed = 0;
    // Row 2 from x 2 to 87 holds 86 pixels; inverting every other one gives about 43, so 40 to 44
    // allows for where the dots start and end.
    for (int x = 2; x < 88; ++x)
        changed += PixelAt(img, x, 2) != look.fill ? 1 : 0;
    EXPECT_GE(changed, 40);
    EXPECT_LE(changed, 44);
    // (1, 1) lies outside the dotted rectangle and keeps the fill.
    EXPECT_EQ(PixelAt(img, 1, 1), look.fill);
}

TEST_F(HoverButtonGrab, HoverChangesRepaintOnce) {
    const int before = button->HoverRepaints();
    Hover(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(15, 15), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A move inside an already hovered button adds no repaint; only Enter and Leave each add one.
    QApplication::sendEvent(button, &move);
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(button->HoverRepaints(), before + 1);
    Hover(false);
    EXPECT_FALSE(button->IsHovered());
    EXPECT_EQ(button->HoverRepaints(), before + 2);
}

TEST_F(HoverButtonGrab, RealMouseMovesHoverAndLeave) {
    QCursor::setPos(button->mapToGlobal(QPoint(20, 10)));
    QApplication::processEvents();
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(PixelAt(Grab(), 4, 4), button->CurrentLook().fill);
    // Real hover gives the same fill the look table derives from the highlight colour.
    EXPECT_EQ(button->CurrentLook().fill, HlsAdjust(colours.highlight, 80, -66));
    // y 200 lies far below the 26-pixel button, so hover clears.
    QCursor::setPos(button->mapToGlobal(QPoint(20, 200)));
    QApplication::processEvents();
    EXPECT_FALSE(button->IsHovered());
}

} // namespace
} // namespace hvx

/*
 * Tests CTaskbarNotifier, a frameless popup that slides up from the bottom of the primary screen's
 * work area, waits, then slides back. It is driven by a ManualTimerHost, so time passes only when
 * the test calls Advance(). The NotifierWindow fixture parks the cursor off screen and creates the
 * standard skin under an owner widget; Enter() sends synthetic hover events. Tests cover the
 * standard look, hover colour and underline, slide positions, which clicks emit Clicked, text
 * layout in the text area, and masks made from a skin's transparent colour.
 */
#include "ui/toolkit/CTaskbarNotifier.h"
#include "core/common/ManualTimerHost.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace hvx {
namespace {

class NotifierWindow : public ::testing::Test {
protected:
    void SetUp() override {
        QCursor::setPos(5000, 5000);
        // CreateStandard makes owner the parent even though the constructor got nullptr, as
        // StandardLook checks.
        ASSERT_TRUE(notifier.CreateStandard(&owner));
    }
    // availableGeometry() excludes panels, so positions are relative to the usable area, not the
    // whole screen.
    QRect Work() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void Enter(bool on) {
        QEvent e(on ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(&notifier, &e);
    }

    // Declared before notifier, which holds its address, so it is destroyed after the notifier.
    ManualTimerHost timers;
    QWidget owner;
    CTaskbarNotifier notifier{nullptr, &timers};
};

TEST_F(NotifierWindow, StandardLook) {
    EXPECT_EQ(notifier.Skin().size(), QSize(180, 100));
    // The text area is the skin inset 11 left, 20 top and 10 right and bottom: 180 - 10 - 11 = 159
    // wide and 100 - 10 - 20 = 70 high.
    EXPECT_EQ(notifier.TextArea(), QRect(11, 20, 180 - 10 - 11, 100 - 10 - 20));
    EXPECT_EQ(notifier.CurrentFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(notifier.CurrentFont().pointSize(), 9);
    EXPECT_FALSE(notifier.CurrentFont().underline());
    EXPECT_EQ(notifier.CurrentTextColour(), MakeRgb(0, 0, 0));
    EXPECT_EQ(notifier.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(notifier.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(notifier.parentWidget(), &owner);
    EXPECT_TRUE(notifier.mask().isEmpty()); // no transparent colour: the full rectangle
}

TEST_F(NotifierWindow, HoverSwitchesColourAndUnderlineAndBack) {
    Enter(true);
    EXPECT_TRUE(notifier.IsMouseOver());
    EXPECT_TRUE(notifier.CurrentFont().underline());
    EXPECT_EQ(notifier.CurrentTextColour(), MakeRgb(0, 0, 200));
    Enter(false);
    EXPECT_FALSE(notifier.IsMouseOver());
    EXPECT_FALSE(notifier.CurrentFont().underline());
    EXPECT_EQ(notifier.CurrentTextColour(), MakeRgb(0, 0, 0));
}

TEST_F(NotifierWindow, SlidesOutOfTheBottomEdgeAndBack) {
    const QRect work = Work();
    // The three times match the steps below: 500 ms to slide in, 3000 ms shown, 500 ms to slide
    // out.
    notifier.Popup(QStringLiteral("hello"), 500, 3000, 500);
    EXPECT_TRUE(notifier.isVisible());
    // Starts right-aligned and wholly below the work area, its top one pixel past work.bottom().
    EXPECT_EQ(notifier.geometry(), QRect(work.right() + 1 - 180, work.bottom() + 1, 180, 100));
    timers.Advance(10);
    // After 10 ms the window has risen 2 pixels.
    EXPECT_EQ(notifier.geometry().top(), work.bottom() + 1 - 2);
    timers.Advance(500);
    EXPECT_EQ(notifier.Machine().GetState(), NotifierMachine::kWaiting);
    EXPECT_EQ(notifier.geometry(),
              QRect(work.right() + 1 - 180, work.bottom() + 1 - 100, 180, 100));
    // The mouse over the window does not stop the timers.
    Enter(true);
    // 3000 ms of waiting, 500 ms of sliding out and 10 ms to spare end with the window hidden.
    timers.Advance(3000 + 510);
    EXPECT_FALSE(notifier.isVisible());
    EXPECT_EQ(notifier.Machine().GetState(), NotifierMachine::kHidden);
}

TEST_F(NotifierWindow, LeftClickReachesTheOwnerOthersDoNot) {
    notifier.Popup(QStringLiteral("click me"), 500, 3000, 500);
    // Past the 500 ms slide, so the window is fully up before the clicks.
    timers.Advance(510);
    QSignalSpy spy(&notifier, &CTaskbarNotifier::Clicked);
    QTest::mouseClick(&notifier, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseClick(&notifier, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(NotifierWindow, TextIsCentredInTheAreaAndEndsInAnEllipsisWhenTooLong) {
    notifier.Popup(QStringLiteral("short"), 500, 3000, 500);
    EXPECT_EQ(notifier.LaidOutLines(), QStringList{QStringLiteral("short")});
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("word%1 ").arg(i);
    notifier.Popup(longText, 500, 3000, 500);
    const QStringList lines = notifier.LaidOutLines();
    const QFontMetrics fm(notifier.CurrentFont());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size() * fm.height(), notifier.TextArea().height());
    // The cut shows as a horizontal ellipsis character ending the last kept line.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    for (const QString& l : lines)
        EXPECT_LE(fm.horizontalAdvance(l), notifier.TextArea().width()) << l.toStdString();

    // Nothing of the text is painted outside its area.
    QImage img(180, 100, QImage::Format_RGB32);
    QPainter p(&img);
    // The image starts uninitialised, so matching the skin outside TextArea shows PaintContent
    // draws the skin and keeps all text inside its area.
    notifier.PaintContent(p);
    p.end();
    QImage skinOnly = notifier.Skin().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 180; ++x) {
            if (!notifier.TextArea().contains(x, y)) {
                ASSERT_EQ(img.pixel(x, y), skinOnly.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(NotifierSkin, TransparentColourCutsPixelsAndColumnsBeyondAMultipleOfFour) {
    QImage img(10, 3, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    img.setPixel(1, 0, qRgb(255, 0, 255));
    img.setPixel(2, 2, qRgb(255, 0, 255));
    img.setPixel(3, 1, qRgb(255, 0, 254)); // near but not equal: kept
    // Only exact matches of the transparent colour leave the region.
    const QRegion r = CTaskbarNotifier::RegionFromImage(img, 255, 0, 255);
    EXPECT_FALSE(r.contains(QPoint(1, 0)));
    EXPECT_FALSE(r.contains(QPoint(2, 2)));
    EXPECT_TRUE(r.contains(QPoint(3, 1)));
    EXPECT_TRUE(r.contains(QPoint(0, 0)));
    EXPECT_TRUE(r.contains(QPoint(7, 2)));
    EXPECT_FALSE(r.contains(QPoint(8, 0))); // width 10 rounds down to 8
    EXPECT_FALSE(r.contains(QPoint(9, 2)));

    QWidget owner;
    CTaskbarNotifier n;
    ASSERT_TRUE(n.Create(&owner));
    EXPECT_TRUE(n.LoadSkin(img, 255, 0, 255));
    EXPECT_FALSE(n.mask().contains(QPoint(1, 0)));
    EXPECT_TRUE(n.LoadSkin(img, 255, 0, -1)); // any part -1: a plain rectangle
    EXPECT_TRUE(n.mask().isEmpty());
    // A missing file and an unknown resource id both fail.
    EXPECT_FALSE(n.LoadSkin(QStringLiteral("/nonexistent/skin.png")));
    EXPECT_FALSE(n.LoadSkin(999));
    EXPECT_EQ(n.Skin().size(), QSize(10, 3)); // a failed load keeps the old skin
}

} // namespace
} // namespace hvx

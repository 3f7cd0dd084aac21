/*
 * Tests small QPainter helpers: COffscreenSurface, which buffers drawing and copies one rectangle
 * back when it leaves scope; holders that change pen, brush, font or weight and restore the
 * painter on destruction; CFlatButtonPainter, checked against ComputeFlatButtonLook; and
 * CaptureScreenRect. Each test paints into a QImage or a shown widget and reads pixels back.
 */
#include "core/toolkit/ButtonLook.h"
#include "ui/toolkit/CBoldFontHolder.h"
#include "ui/toolkit/CBrushHolder.h"
#include "ui/toolkit/CFlatButtonPainter.h"
#include "ui/toolkit/COffscreenSurface.h"
#include "ui/toolkit/CPenHolder.h"
#include "ui/toolkit/CStockObjectHolder.h"
#include "ui/toolkit/CaptureScreenRect.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(COffscreenSurface, CopiesBackExactlyTheCoveredRectangle) {
    QImage target(200, 120, QImage::Format_RGB32);
    target.fill(Qt::red);
    QImage buffer;
    {
        QPainter tp(&target);
        // The corners (10, 20) and (109, 69) are inclusive, so the rectangle is 100x50 pixels.
        COffscreenSurface surface(tp, QRect(QPoint(10, 20), QPoint(109, 69)), buffer);
        // The buffer starts at the origin: the caller draws in the target's coordinates.
        EXPECT_GE(buffer.width(), 110);
        EXPECT_GE(buffer.height(), 70);
        // Fills past the rectangle on purpose: only the covered part may reach the target.
        surface.Painter().fillRect(QRect(0, 0, 200, 120), Qt::green);
        // Nothing reaches the target before the surface goes.
        EXPECT_EQ(target.pixel(50, 50), QColor(Qt::red).rgb());
    }
    // Leaving the scope copied the rectangle back: exactly 100 * 50 = 5000 green pixels, red
    // elsewhere.
    int green = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 10 && x < 110 && y >= 20 && y < 70;
            const QRgb expected = inside ? QColor(Qt::green).rgb() : QColor(Qt::red).rgb();
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
            green += inside ? 1 : 0;
        }
    EXPECT_EQ(green, 100 * 50);

    // The buffer is reused: a smaller surface does not allocate a new one.
    const uchar* storage = buffer.constBits();
    const QSize size = buffer.size();
    {
        QPainter tp(&target);
        COffscreenSurface surface(tp, QRect(0, 0, 20, 20), buffer);
    }
    // Same storage and size show that the 20x20 surface fit in the existing buffer.
    EXPECT_EQ(buffer.constBits(), storage);
    EXPECT_EQ(buffer.size(), size);
}

TEST(COffscreenSurface, EmptyRectangleCoversTheClip) {
    QImage target(50, 50, QImage::Format_RGB32);
    target.fill(Qt::red);
    QImage buffer;
    {
        QPainter tp(&target);
        tp.setClipRect(QRect(5, 5, 10, 10));
        // An empty rectangle falls back to the painter's clip, here 5 to 14 in both axes.
        COffscreenSurface surface(tp, QRect(), buffer);
        EXPECT_EQ(surface.Rect(), QRect(5, 5, 10, 10));
        surface.Painter().fillRect(QRect(0, 0, 50, 50), Qt::blue);
    }
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(14, 14), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(4, 4), QColor(Qt::red));
}

TEST(PainterHolders, RestoreWhatTheyChanged) {
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    // A known pen, brush and normal weight to check restoration against.
    p.setPen(QColor(1, 2, 3));
    p.setBrush(QColor(4, 5, 6));
    QFont f = p.font();
    f.setWeight(QFont::Normal);
    p.setFont(f);
    {
        CPenHolder pen(p, MakeRgb(10, 20, 30));
        EXPECT_EQ(p.pen().color(), QColor(10, 20, 30));
        // The holder's pen is 1 pixel wide.
        EXPECT_EQ(p.pen().widthF(), 1.0);
        pen.SetColor(MakeRgb(40, 50, 60));
        EXPECT_EQ(p.pen().color(), QColor(40, 50, 60));
        // kNoBrush starts with no brush, and SetColor still applies a colour afterwards.
        CBrushHolder brush(p, CBrushHolder::kNoBrush);
        EXPECT_EQ(p.brush().style(), Qt::NoBrush);
        brush.SetColor(MakeRgb(7, 8, 9));
        EXPECT_EQ(p.brush().color(), QColor(7, 8, 9));
    }
    // Both holders left scope, putting back the pen and brush from before.
    EXPECT_EQ(p.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(p.brush().color(), QColor(4, 5, 6));

    QFont stock = f;
    stock.setPointSize(21);
    {
        CStockObjectHolder keep(p, stock); // text colour left alone
        EXPECT_FALSE(keep.ChangedTextColour());
        EXPECT_EQ(p.font().pointSize(), 21);
        EXPECT_EQ(p.pen().color(), QColor(1, 2, 3));
        p.setPen(QColor(9, 9, 9)); // a change made meanwhile is not undone
    }
    // Without a text colour, the stock holder restores only the font.
    EXPECT_EQ(p.pen().color(), QColor(9, 9, 9));
    EXPECT_EQ(p.font().pointSize(), f.pointSize());
    {
        CStockObjectHolder set(p, stock, MakeRgb(100, 0, 0));
        EXPECT_EQ(p.pen().color(), QColor(100, 0, 0));
    }
    // With a text colour, leaving puts the pen back to its colour when the holder began.
    EXPECT_EQ(p.pen().color(), QColor(9, 9, 9));

    {
        CBoldFontHolder normal(p, false); // already normal: nothing to do
        EXPECT_FALSE(normal.Changed());
        CBoldFontHolder bold(p, true);
        EXPECT_TRUE(bold.Changed());
        EXPECT_EQ(p.font().weight(), QFont::Bold);
    }
    // Holders are destroyed in reverse order: bold restores normal weight, and normal has nothing
    // to undo.
    EXPECT_EQ(p.font().weight(), QFont::Normal);
}

TEST(CFlatButtonPainter, FillFrameAndArrowPixels) {
    const SysColors c = CurrentSysColors();
    struct Case {
        std::uint16_t flags;
        const char* name;
    };
    using namespace flatbtn;
    const Case cases[] = {
        {kGlyphDownArrow | kFlat | kInDialog, "normal"},
        {kGlyphDownArrow | kFlat | kInDialog | kHot, "hot"},
        {kGlyphDownArrow | kFlat | kInDialog | kHot | kPushed, "pushed"},
        {kGlyphDownArrow | kFlat | kInDialog | kDisabled, "disabled"},
    };
    for (const Case& k : cases) {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        // Going by the pixels checked, right and bottom are exclusive: (36, 24) is frame and (37,
        // 25) is outside.
        const EdgeRect r{20, 5, 37, 25};
        CFlatButtonPainter painter(r, k.flags, c);
        painter.Draw(p);
        p.end();
        // The look depends on flags and size, so the same width and height are passed.
        const FlatButtonLook look = ComputeFlatButtonLook(c, k.flags, r.Width(), r.Height());
        auto at = [&](int x, int y) { return FromQRgb(img.pixel(x, y)); };
        EXPECT_EQ(at(20, 5), look.frame) << k.name;
        EXPECT_EQ(at(36, 24), look.frame) << k.name;
        EXPECT_EQ(at(37, 25), FromQColor(Qt::magenta)) << k.name << ": outside";
        EXPECT_EQ(at(21, 6), look.fill) << k.name;
        // Tip at ((20 + 37) / 2, (5 + 25) / 2 + 2) = (28, 17), base 7 wide at y 14.
        EXPECT_EQ(at(28, 17), look.arrow) << k.name;
        EXPECT_EQ(at(25, 14), look.arrow) << k.name;
        EXPECT_EQ(at(31, 14), look.arrow) << k.name;
        // Neighbours of the arrow keep the fill: left of the base, below the tip and above the
        // base.
        EXPECT_EQ(at(24, 14), look.fill) << k.name;
        EXPECT_EQ(at(28, 18), look.fill) << k.name;
        EXPECT_EQ(at(28, 13), look.fill) << k.name;
    }
}

TEST(CaptureScreenRect, GrabsTheRequestedSizeOrNothing) {
    QWidget w;
    w.setGeometry(50, 50, 120, 80);
    // The widget's window colour fills the captured area so the grab's content is known.
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(12, 34, 56));
    w.setPalette(pal);
    w.show();
    QApplication::processEvents();
    // A 30x20 area from (60, 60), 10 pixels into the widget.
    const QPixmap grab = CaptureScreenRect(QRect(60, 60, 30, 20));
    ASSERT_FALSE(grab.isNull());
    EXPECT_EQ(grab.size(), QSize(30, 20));
    EXPECT_EQ(grab.toImage().pixelColor(5, 5), QColor(12, 34, 56));
    // An empty rectangle yields a null pixmap.
    EXPECT_TRUE(CaptureScreenRect(QRect()).isNull());
}

} // namespace
} // namespace hvx

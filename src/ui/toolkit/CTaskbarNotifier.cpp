/*
 * Runs a skinned notification popup in Qt. The widget serves as the NotifierView of a
 * NotifierMachine, and the machine calls back ShowWindow, MoveWindow, HideWindow and Redraw. Popup
 * hands the machine the text and the screen's work and whole rectangles. The widget keeps the
 * skin, fonts, colours and text area. Painting draws the skin, then the text lines, which are
 * cached per hover state in m_laid. Any change to the text, fonts, area or skin marks both caches
 * invalid. Hover flips m_mouseOver, which selects the font, colour and cache slot. A left release
 * emits Clicked.
 */
#include "ui/toolkit/CTaskbarNotifier.h"

#include "ui/common/QtTimerHost.h"
#include "ui/toolkit/BuiltInImage.h"
#include "ui/toolkit/CommandImages.h"
#include "ui/toolkit/SystemColors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

namespace hvx {

namespace {

// Uses the caller's timer host when one is given. Otherwise it creates a QtTimerHost in `own`, so
// the widget owns those timers for its whole life.
TimerHost& HostOr(TimerHost* given, std::unique_ptr<TimerHost>& own) {
    if (given != nullptr)
        return *given;
    own = std::make_unique<QtTimerHost>();
    return *own;
}

// Turns position and size into edge values: QRect(0, 0, 1920, 1040) gives {0, 0, 1920, 1040},
// where the last two are x + width and y + height.
ScreenRect ToScreenRect(const QRect& r) {
    return ScreenRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The style bits combine freely. Style 5 gives bold and underlined but not italic; style 0 gives a
// plain font.
QFont StyledFont(const QFont& base, int style) {
    QFont f = base;
    f.setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    f.setItalic((style & 2) != 0);
    f.setUnderline((style & 4) != 0);
    return f;
}

} // namespace

// m_ownTimers is declared before m_machine, so it already exists when HostOr fills it for the
// machine. Both fonts start as the widget font, so painting works before SetFonts is called.
CTaskbarNotifier::CTaskbarNotifier(QWidget* parent, TimerHost* timers)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      m_machine(HostOr(timers, m_ownTimers), *this) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    m_normalFont = font();
    m_hoverFont = font();
}

CTaskbarNotifier::~CTaskbarNotifier() = default;

// Qt hides a widget whose parent changes, and setParent with flags replaces the window flags, so
// the popup flags and attributes are set again. This always returns true.
bool CTaskbarNotifier::Create(QWidget* parent) {
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::PointingHandCursor);
    return true;
}

bool CTaskbarNotifier::CreateStandard(QWidget* parent) {
    // With a 200x100 skin, the area runs from (11, 20) to (189, 89) inclusive, which is 179 by 70
    // pixels. 90 tenths gives 9 pt: plain when normal, underlined (style 4) on hover.
    if (!Create(parent) || !LoadSkin(181, -1, -1, -1))
        return false;
    SetFonts(QStringLiteral("Arial"), 90, 0, 4);
    SetTextColors(MakeRgb(0, 0, 0), MakeRgb(0, 0, 200));
    SetTextArea(QRect(QPoint(11, 20), QPoint(m_skin.width() - 10 - 1, m_skin.height() - 10 - 1)));
    return true;
}

// The id only picks a file name under the bitmaps resource folder.
bool CTaskbarNotifier::LoadSkin(int bitmapId, int red, int green, int blue) {
    return LoadSkin(BuiltInImage(QStringLiteral(":/hvx/bitmaps/%1.png").arg(bitmapId)), red, green,
                    blue);
}

// A path that does not load returns false and leaves the current skin in place.
bool CTaskbarNotifier::LoadSkin(const QString& path, int red, int green, int blue) {
    QImage image(path);
    if (image.isNull())
        return false;
    return LoadSkin(image, red, green, blue);
}

// The text area is reset to the whole skin, so a custom area has to be set after loading. The
// machine is told the new size. The window is resized at once only when visible.
bool CTaskbarNotifier::LoadSkin(const QImage& image, int red, int green, int blue) {
    if (image.isNull())
        return false;
    m_skin = QPixmap::fromImage(image);
    m_machine.SetSize(m_skin.width(), m_skin.height());
    m_textArea = QRect(0, 0, m_skin.width(), m_skin.height());
    m_laid[0].valid = m_laid[1].valid = false;
    if (isVisible())
        resize(m_skin.size());
    // -1 in any part, taken as a 16-bit value: no transparent colour, a plain rectangle.
    if ((red & 0xFFFF) == 0xFFFF || (green & 0xFFFF) == 0xFFFF || (blue & 0xFFFF) == 0xFFFF) {
        clearMask();
        return true;
    }
    // Pixels of the key colour drop out of the window's shape and clicks there miss it.
    setMask(RegionFromImage(image, red, green, blue));
    return true;
}

// The width is rounded down to a multiple of 4, so a 203-wide image keeps columns 0 to 199 only.
// Colour parts keep their low byte (256 becomes 0), and alpha is ignored through the 0xFFFFFF
// compare. Each row alternates between skipping key pixels and collecting a run of others, and
// each run adds one rectangle that is 1 pixel high.
QRegion CTaskbarNotifier::RegionFromImage(const QImage& image, int red, int green, int blue) {
    const int w = image.width() - image.width() % 4;
    const int h = image.height();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb key = qRgb(red & 0xFF, green & 0xFF, blue & 0xFF);
    QRegion region;
    // Runs of kept pixels, row by row; far cheaper than cutting out single pixels.
    for (int y = 0; y < h; ++y) {
        // After conversion to Format_RGB32, every pixel is one QRgb, so the scan line can be read
        // as an array.
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < w) {
            while (x < w && (line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                ++x;
            const int start = x;
            while (x < w && (line[x] & 0xFFFFFF) != (key & 0xFFFFFF))
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

// A pointTenths of 90 gives 9.0 pt. Both fonts derive from one base, so they differ only in style.
// Line breaks depend on the metrics, so both layouts are rebuilt.
void CTaskbarNotifier::SetFonts(const QString& face, int pointTenths, int normalStyle,
                                int hoverStyle) {
    QFont base(face);
    base.setPointSizeF(pointTenths / 10.0);
    m_normalFont = StyledFont(base, normalStyle);
    m_hoverFont = StyledFont(base, hoverStyle);
    m_laid[0].valid = m_laid[1].valid = false;
    update();
}

// Colours do not change line breaks, so the caches stay valid. repaint draws at once instead of
// queueing.
void CTaskbarNotifier::SetTextColors(Colorref normal, Colorref hover) {
    m_normalColour = normal;
    m_hoverColour = hover;
    repaint();
}

// A new area changes the wrap width and the line count, so both layouts are dropped.
void CTaskbarNotifier::SetTextArea(const QRect& area) {
    m_textArea = area;
    m_laid[0].valid = m_laid[1].valid = false;
    update();
}

// The screen comes from the parent's screen, then the primary screen. Without either, both
// rectangles fall back to 1024x768. availableGeometry leaves out panels, while geometry covers the
// whole screen.
void CTaskbarNotifier::Popup(const QString& text, unsigned show, unsigned stay, unsigned hide,
                             int /*increment*/) {
    m_text = text;
    m_laid[0].valid = m_laid[1].valid = false;
    QScreen* screen = nullptr;
    if (parentWidget() != nullptr)
        screen = parentWidget()->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    ScreenRect work{0, 0, 1024, 768};
    ScreenRect whole = work;
    if (screen != nullptr) {
        work = ToScreenRect(screen->availableGeometry());
        whole = ToScreenRect(screen->geometry());
    }
    // toStdString hands the machine the text as UTF-8.
    m_machine.Popup(text.toStdString(), show, stay, hide, work, whole);
}

void CTaskbarNotifier::ShowWindow() {
    show();
}

// Hover is cleared without a repaint because the window is hidden, so the next popup starts in the
// normal look.
void CTaskbarNotifier::HideWindow() {
    hide();
    if (m_mouseOver) {
        m_mouseOver = false;
    }
}

// A width or height of zero or less moves the window and keeps its current size.
void CTaskbarNotifier::MoveWindow(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        move(x, y);
        return;
    }
    setGeometry(x, y, width, height);
}

void CTaskbarNotifier::Redraw() {
    update();
}

// The guard skips redundant repaints. repaint switches to the hover font and colour at once.
void CTaskbarNotifier::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (!m_mouseOver) {
        m_mouseOver = true;
        repaint();
    }
}

void CTaskbarNotifier::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_mouseOver) {
        m_mouseOver = false;
        repaint();
    }
}

// Only the left button emits Clicked, and only on release. The base handler still runs.
void CTaskbarNotifier::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        emit Clicked();
    QWidget::mouseReleaseEvent(e);
}

// Each hover state has its own slot because the two fonts can break lines differently. QTextLayout
// only finds the break points, and each span is cut again from m_text and trimmed. For example,
// area height 70 and line height 15 allow 4 lines.
void CTaskbarNotifier::LayOutText() {
    Laid& laid = m_laid[m_mouseOver ? 1 : 0];
    if (laid.valid)
        return;
    laid.lines.clear();
    const QFont& f = CurrentFont();
    const QFontMetrics fm(f);
    laid.lineHeight = fm.height();
    // The qMax guards keep the width, the divisor and the line count at least 1 for an empty area
    // or a zero-height font.
    const int width = qMax(1, m_textArea.width());
    const int maxLines = qMax(1, m_textArea.height() / qMax(1, laid.lineHeight));
    // Word-wrapped lines; when they do not all fit, the last one that fits ends in "...".
    QTextLayout layout(m_text, f);
    QTextOption opt(Qt::AlignHCenter);
    opt.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const int shown = qMin<int>(spans.size(), maxLines);
    for (int i = 0; i < shown; ++i) {
        QString part = m_text.mid(spans[i].first, spans[i].second).trimmed();
        // When lines are dropped, the last shown line takes all remaining text with whitespace
        // collapsed and elides it, so "..." marks the cut. A single overlong line, such as one
        // long word, is elided on its own.
        if (i == shown - 1 && shown < spans.size())
            part = fm.elidedText(m_text.mid(spans[i].first).simplified(), Qt::ElideRight, width);
        else if (fm.horizontalAdvance(part) > width)
            part = fm.elidedText(part, Qt::ElideRight, width);
        laid.lines.append(part);
    }
    laid.valid = true;
}

// Lays out the text first if needed, so the lines match the current hover state.
QStringList CTaskbarNotifier::LaidOutLines() {
    LayOutText();
    return m_laid[m_mouseOver ? 1 : 0].lines;
}

// The lines are centred as a block. With area top 20, height 70 and 3 lines of 15, total is 45 and
// drawing starts at 20 + (70 - 45) / 2 = 32. Each line is centred across the area's width.
void CTaskbarNotifier::PaintContent(QPainter& p) {
    if (!m_skin.isNull())
        p.drawPixmap(0, 0, m_skin);
    LayOutText();
    const Laid& laid = m_laid[m_mouseOver ? 1 : 0];
    p.setFont(CurrentFont());
    p.setPen(ToQColor(CurrentTextColour()));
    const int total = laid.lineHeight * static_cast<int>(laid.lines.size());
    int y = m_textArea.top() + (m_textArea.height() - total) / 2;
    for (const QString& line : laid.lines) {
        p.drawText(QRect(m_textArea.left(), y, m_textArea.width(), laid.lineHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += laid.lineHeight;
    }
}

// PaintContent takes any painter, so the same picture can be drawn outside a paint event.
void CTaskbarNotifier::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintContent(p);
}

} // namespace hvx

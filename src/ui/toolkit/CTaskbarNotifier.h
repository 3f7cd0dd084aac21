#pragma once

#include "core/common/TimerHost.h"
#include "core/toolkit/ColorModel.h"
#include "core/toolkit/NotifierMachine.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <memory>

namespace hvx {

// A borderless popup that slides out of the screen edge where the task bar lies, shows
// a short text on a skin picture for a while and slides back. A left click on it emits
// Clicked() (the owner's "notifier click" message).
//
// Typical use:
//   auto* n = new CTaskbarNotifier(this);
//   n->CreateStandard(this);
//   connect(n, &CTaskbarNotifier::Clicked, this, &Owner::OnNotifierClick);
//   n->Show(text, 500, 3000, 500);
class CTaskbarNotifier : public QWidget, private NotifierView {
    Q_OBJECT
public:
    // Without a timer host the notifier runs on Qt timers of its own.
    explicit CTaskbarNotifier(QWidget* parent = nullptr, TimerHost* timers = nullptr);
    ~CTaskbarNotifier() override;

    // Makes the notifier a frameless tool window owned by `parent`.
    bool Create(QWidget* parent);
    // Create plus the standard look: skin 181 without transparency, "Arial" 9 pt with
    // underline on hover, black / RGB(0, 0, 200) text in (11, 20, width - 10, height - 10).
    bool CreateStandard(QWidget* parent);

    // Loads a skin picture (a resource path, or a bitmap id for ":/hvx/bitmaps/<id>.png").
    // Any colour part of -1 means no transparent colour; otherwise every pixel of that
    // exact colour is see-through, and columns beyond the width rounded down to a
    // multiple of 4 are cut off.
    bool LoadSkin(const QString& path, int red = -1, int green = -1, int blue = -1);
    bool LoadSkin(int bitmapId, int red = -1, int green = -1, int blue = -1);
    bool LoadSkin(const QImage& image, int red = -1, int green = -1, int blue = -1);
    // Face, size in tenths of a point, style bits: 1 bold, 2 italic, 4 underline.
    void SetFonts(const QString& face, int pointTenths, int normalStyle, int hoverStyle);
    void SetTextColors(Colorref normal, Colorref hover);
    void SetTextArea(const QRect& area);

    // Shows a notification, or refreshes the text of one on screen. The increment is
    // accepted for compatibility; the slide always moves 2 pixels a tick.
    void Popup(const QString& text, unsigned timeToShowMs, unsigned timeToStayMs,
               unsigned timeToHideMs, int increment = 1);
    void Show(const QString& text, unsigned timeToShowMs, unsigned timeToStayMs,
              unsigned timeToHideMs) {
        Popup(text, timeToShowMs, timeToStayMs, timeToHideMs);
    }
    void Hide() { m_machine.Hide(); }

    const NotifierMachine& Machine() const { return m_machine; }
    QString Text() const { return m_text; }
    bool IsMouseOver() const { return m_mouseOver; }
    QRect TextArea() const { return m_textArea; }
    const QFont& CurrentFont() const { return m_mouseOver ? m_hoverFont : m_normalFont; }
    Colorref CurrentTextColour() const { return m_mouseOver ? m_hoverColour : m_normalColour; }
    const QPixmap& Skin() const { return m_skin; }
    // The text as broken into lines for the text area in the current font; the last line
    // ends in an ellipsis when not all of the text fits.
    QStringList LaidOutLines();

    // The shape left after cutting out every pixel of the transparent colour.
    static QRegion RegionFromImage(const QImage& image, int red, int green, int blue);

    // Paints the notifier's picture (skin and text) in its current look.
    void PaintContent(QPainter& p);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void ShowWindow() override;
    void HideWindow() override;
    void MoveWindow(int x, int y, int width, int height) override;
    void Redraw() override;
    void LayOutText();

    std::unique_ptr<TimerHost> m_ownTimers;
    NotifierMachine m_machine;
    QPixmap m_skin;
    QFont m_normalFont;
    QFont m_hoverFont;
    Colorref m_normalColour = MakeRgb(133, 146, 181);
    Colorref m_hoverColour = MakeRgb(10, 36, 106);
    QRect m_textArea;
    QString m_text;
    bool m_mouseOver = false;
    // The text broken into lines for the area, in each font; rebuilt when it changes.
    struct Laid {
        QStringList lines;
        int lineHeight = 0;
        bool valid = false;
    };
    Laid m_laid[2];
};

} // namespace hvx

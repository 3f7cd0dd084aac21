#pragma once

#include "core/toolkit/MenuItemLook.h"
#include "core/toolkit/SysColors.h"

#include <QHash>
#include <QPair>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace hvx {

// The flat menu look: a light icon strip with the command's picture, a very light text
// area, a framed highlight, check and radio marks in a box, a bold default item and a
// dark one-pixel border inside two light lines. Measures follow the menu font: items
// 20 pixels high up to a 14-pixel font, text height + 6 above; separators text height
// / 2 + 2.
class CFlatMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Width of the frame: one dark line and two light ones.
    static constexpr int kFrameWidth = 3;
    // Width the desktop adds to every owner-drawn menu item (a check mark, less one).
    static constexpr int kCheckMarkWidth = 12;

    CFlatMenuStyle();
    // One shared instance for every flat menu (owned by the application).
    static CFlatMenuStyle* Instance();

    int pixelMetric(PixelMetric m, const QStyleOption* opt = nullptr,
                    const QWidget* w = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                           const QWidget* w) const override;
    void drawControl(ControlElement el, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                       const QWidget* w = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* opt = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* ret = nullptr) const override;

    // The width of the shadow band a menu reserves at its right and bottom (0 or 4).
    static int ShadowBandOf(const QWidget* w);

private:
    void DrawMenuItem(const QStyleOptionMenuItem& opt, QPainter& p, const QWidget* w) const;
    void DrawMenuBarItem(const QStyleOptionMenuItem& opt, QPainter& p) const;
    const QPixmap& Silhouette(const QPixmap& picture, Colorref colour) const;
    // A disabled item's picture, greyed pixel by pixel (GreyedColour).
    static QPixmap Greyed(const QPixmap& picture, Colorref dark, Colorref light);

    mutable QHash<QPair<qint64, Colorref>, QPixmap> m_silhouettes; // by picture and colour
};

} // namespace hvx

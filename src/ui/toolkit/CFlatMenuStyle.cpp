/*
 * Implements the flat menu look as a proxy over Fusion: Qt asks it for menu metrics, hints, item
 * sizes and painting, and every request it does not handle falls through to the base style. Sizes
 * and colours come from helpers (ComputeMenuItemHeights, ComputeMenuItemLook,
 * ComputeMenuFrameLook) fed with the current system colours, and this code turns their results
 * into QPainter calls. The shadow band width is read from a property on the menu widget and cut
 * from every frame and panel rectangle, which leaves that strip unpainted here. One shared
 * instance serves every flat menu and caches the single-colour item pictures it draws.
 */
#include "ui/toolkit/CFlatMenuStyle.h"

#include "core/toolkit/MenuMeasures.h"
#include "core/toolkit/MenuShadow.h"
#include "ui/toolkit/CBoldFontHolder.h"
#include "ui/toolkit/RectPainting.h"
#include "ui/toolkit/SystemColors.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace hvx {

namespace {

// Name of the widget property that holds a menu's shadow band width; a widget without it reads as
// 0 through toInt().
constexpr char kShadowProperty[] = "hvxMenuShadowBand";

QStyle* BaseStyle() {
    // The proxy takes ownership of its base style.
    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    return base;
}

} // namespace

CFlatMenuStyle::CFlatMenuStyle() : QProxyStyle(BaseStyle()) {}

CFlatMenuStyle* CFlatMenuStyle::Instance() {
    // A function-local static, so the style is built once even if several threads ask. If this
    // runs before a QApplication exists, the style gets no parent and is never deleted.
    static CFlatMenuStyle* instance = [] {
        auto* s = new CFlatMenuStyle();
        if (qApp != nullptr)
            s->setParent(qApp); // lives as long as the application
        return s;
    }();
    return instance;
}

// A null widget or one without the property gives 0, so frames and panels then use the full
// rectangle.
int CFlatMenuStyle::ShadowBandOf(const QWidget* w) {
    return w != nullptr ? w->property(kShadowProperty).toInt() : 0;
}

int CFlatMenuStyle::pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const {
    switch (m) {
    // Three nested one-pixel rectangles are drawn in PE_FrameMenu, which is why the panel width is
    // 3.
    case PM_MenuPanelWidth:
        return kFrameWidth;
    case PM_MenuHMargin:
    // Zero margins put the first item directly against the frame.
    case PM_MenuVMargin:
    case PM_MenuDesktopFrameWidth:
        return 0;
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
        return 0;
    // Matches the 16 x 16 pixmap DrawMenuItem asks the icon for.
    case PM_SmallIconSize:
        return 16;
    default:
        return QProxyStyle::pixelMetric(m, opt, w);
    }
}

int CFlatMenuStyle::styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w,
                              QStyleHintReturn* ret) const {
    switch (hint) {
    // With scrolling off, a menu taller than the screen is not given scroll arrows.
    case SH_Menu_Scrollable:
    case SH_Menu_FillScreenWithScroll:
        return 0;
    case SH_MenuBar_AltKeyNavigation:
    // Disabled items then get the selected state while hovered, so DrawMenuItem can give them the
    // framed highlight.
    case SH_Menu_AllowActiveAndDisabled: // disabled items highlight like the others
        return 1;
    default:
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
}

QSize CFlatMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* opt,
                                       const QSize& size, const QWidget* w) const {
    const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
    // Options that are not menu items go straight to the base style.
    if (mi == nullptr)
        return QProxyStyle::sizeFromContents(type, opt, size, w);
    const QFontMetrics& fm = mi->fontMetrics;
    const MenuItemHeights heights = ComputeMenuItemHeights(fm.height());
    if (type == CT_MenuItem) {
        if (mi->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(menulayout::kExtraWidth, heights.separator);
        // Only the label before the tab is measured; the menu adds the accelerator width itself.
        const MenuText text = SplitMenuText(mi->text.toStdString());
        QFont f = mi->font;
        // The default item is drawn bold, so its width must be measured bold too or the text would
        // be clipped.
        if (mi->menuItemType == QStyleOptionMenuItem::DefaultItem)
            f.setBold(true);
        // Example: a label 60 pixels wide gives 60 + kExtraWidth + 12 pixels.
        const int label =
            QFontMetrics(f).horizontalAdvance(QString::fromStdString(StripMenuPrefix(text.label)));
        // The menu adds the widest accelerator text (its tab width) to the widest item.
        // Like the desktop does for owner-drawn items, the width of a check mark is added
        // too, so the widest label never touches the widest accelerator.
        return QSize(label + menulayout::kExtraWidth + kCheckMarkWidth, heights.item);
    }
    if (type == CT_MenuBarItem) {
        // The bar item's width comes from its text with the mnemonic prefix stripped.
        const int width =
            fm.horizontalAdvance(QString::fromStdString(StripMenuPrefix(mi->text.toStdString())));
        return QSize(MeasureMenuItem(PackBarItemData(width)).width + 8, heights.item);
    }
    return QProxyStyle::sizeFromContents(type, opt, size, w);
}

void CFlatMenuStyle::drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                                   const QWidget* w) const {
    const SysColors colours = CurrentSysColors();
    switch (pe) {
    case PE_FrameMenu: {
        // Dark outer line, two lines of the text-area colour inside; the shadow band on the
        // right and bottom is left out.
        const int band = ShadowBandOf(w);
        // The frame is drawn only over the part left after removing the band, e.g. a 100 x 80 menu
        // with a 4-pixel band gets a frame ending 4 pixels short of its right and bottom edges.
        EdgeRect r = EdgeRect::From(opt->rect);
        r.right -= band;
        r.bottom -= band;
        const MenuFrameLook look = ComputeMenuFrameLook(colours);
        PaintFramedRect(*p, r, look.outer, std::nullopt);
        // Each inner line is one pixel further in, so the three lines together fill kFrameWidth.
        PaintFramedRect(*p, r.Deflated(1), look.inner, std::nullopt);
        PaintFramedRect(*p, r.Deflated(2), look.inner, std::nullopt);
        return;
    }
    case PE_PanelMenu: {
        const int band = ShadowBandOf(w);
        // The band is left out of the fill so the menu's shadow is not painted over.
        QRect r = opt->rect.adjusted(0, 0, -band, -band);
        p->fillRect(r, ToQColor(ComputeMenuFrameLook(colours).inner));
        return;
    }
    case PE_PanelMenuBar:
        p->fillRect(opt->rect, ToQColor(colours.btnFace));
        return;
    default:
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
}

void CFlatMenuStyle::drawControl(ControlElement el, const QStyleOption* opt, QPainter* p,
                                 const QWidget* w) const {
    switch (el) {
    case CE_MenuItem:
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) {
            DrawMenuItem(*mi, *p, w);
            return;
        }
        // A failed cast breaks out of the switch and lets the base style draw the element.
        break;
    case CE_MenuBarItem:
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt)) {
            DrawMenuBarItem(*mi, *p);
            return;
        }
        break;
    case CE_MenuEmptyArea: {
        const int band = ShadowBandOf(w);
        // Empty space under the last item gets the same inner colour, again stopping short of the
        // band.
        const QRect r = opt->rect.adjusted(0, 0, -band, -band);
        p->fillRect(r, ToQColor(ComputeMenuFrameLook(CurrentSysColors()).inner));
        return;
    }
    case CE_MenuBarEmptyArea:
        p->fillRect(opt->rect, ToQColor(CurrentSysColors().btnFace));
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(el, opt, p, w);
}

const QPixmap& CFlatMenuStyle::Silhouette(const QPixmap& picture, Colorref colour) const {
    // Keyed by the pixmap's cache key and colour, so the same picture in the same colour is
    // recoloured only once; entries are never removed.
    const QPair<qint64, Colorref> key(picture.cacheKey(), colour);
    auto it = m_silhouettes.find(key);
    if (it == m_silhouettes.end()) {
        QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter sp(&img);
        // SourceIn keeps each pixel's alpha but replaces its colour, turning the picture into a
        // flat shape of one colour.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(img.rect(), ToQColor(colour));
        sp.end();
        it = m_silhouettes.insert(key, QPixmap::fromImage(img));
    }
    return *it;
}

QPixmap CFlatMenuStyle::Greyed(const QPixmap& picture, Colorref dark, Colorref light) {
    // Non-premultiplied format, so the red, green and blue read below are the true colours even
    // where alpha is partial.
    QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const Colorref grey = GreyedColour(MakeRgb(static_cast<std::uint8_t>(qRed(px)),
                                                       static_cast<std::uint8_t>(qGreen(px)),
                                                       static_cast<std::uint8_t>(qBlue(px))),
                                               dark, light);
            // Alpha is kept, so transparent areas stay transparent after greying.
            line[x] = qRgba(RedOf(grey), GreenOf(grey), BlueOf(grey), qAlpha(px));
        }
    }
    return QPixmap::fromImage(img);
}

void CFlatMenuStyle::DrawMenuItem(const QStyleOptionMenuItem& opt, QPainter& p,
                                  const QWidget* w) const {
    const SysColors colours = CurrentSysColors();
    MenuItemState st;
    st.separator = opt.menuItemType == QStyleOptionMenuItem::Separator;
    st.selected = (opt.state & State_Selected) != 0;
    st.disabled = (opt.state & State_Enabled) == 0;
    // A checked flag on a non-checkable item is ignored.
    st.checked = opt.checkType != QStyleOptionMenuItem::NotCheckable && opt.checked;
    st.radio = opt.checkType == QStyleOptionMenuItem::Exclusive;
    st.hasPicture = !opt.icon.isNull();
    st.isDefault = opt.menuItemType == QStyleOptionMenuItem::DefaultItem;
    const MenuItemLook look = ComputeMenuItemLook(colours, st);

    const EdgeRect r = EdgeRect::From(opt.rect);
    // Background: the framed highlight over the whole item, or icon strip + text area.
    if (look.highlightFrame) {
        PaintFramedRect(p, r, *look.highlightFrame, look.highlightFill);
    } else {
        // Clamped to the item's right edge so a very narrow item does not get a negative text-area
        // width.
        const int stripRight = qMin(r.right, r.left + menulayout::kIconStripWidth);
        p.fillRect(QRect(r.left, r.top, stripRight - r.left, r.Height()), ToQColor(look.iconStrip));
        p.fillRect(QRect(stripRight, r.top, r.right - stripRight, r.Height()),
                   ToQColor(look.textArea));
    }
    if (st.separator) {
        const int y = r.top + r.Height() / 2;
        const int x0 = r.left + menulayout::kSeparatorLeft;
        // A one-pixel line at mid-height from kSeparatorLeft to one pixel short of the right edge;
        // qMax keeps the width from going negative.
        p.fillRect(QRect(x0, y, qMax(0, r.right - 1 - x0), 1), ToQColor(look.separatorLine));
        return;
    }

    // The check box behind a mark or picture.
    if (look.checkBoxFill)
        PaintFramedRect(p, EdgeRect{r.left + 1, r.top + 1, r.left + 20, r.bottom - 1},
                        look.checkBoxFrame, *look.checkBoxFill);

    if (st.hasPicture) {
        // Always a 16 x 16 pixmap at device ratio 1, matching PM_SmallIconSize.
        const QPixmap pic = opt.icon.pixmap(QSize(16, 16), 1.0);
        if (look.silhouette) {
            // The silhouette is drawn first, so the picture drawn after it sits on top.
            p.drawPixmap(r.left + look.silhouetteOffset, r.top + look.silhouetteOffset,
                         Silhouette(pic, *look.silhouette));
        }
        if (look.drawPicture)
            p.drawPixmap(r.left + look.pictureOffset, r.top + look.pictureOffset,
                         look.greyPicture ? Greyed(pic, look.greyDark, look.greyLight) : pic);
    } else if (look.radioMark || look.checkMark) {
        // Centre of the mark cell from left + 5 to left + 20; integer division puts it at left +
        // 12.
        const int cx = (r.left + 5 + r.left + 20) / 2;
        const int cy = (r.top + r.bottom) / 2;
        const QColor mark = ToQColor(look.markColour);
        if (look.radioMark) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(mark);
            p.setBrush(mark);
            p.drawEllipse(QRect(cx - 4, cy - 3, 6, 6));
            p.restore();
            // One pixel of the check-box fill is put back over the disc's lower right.
            p.fillRect(QRect(cx + 1, cy + 2, 1, 1), ToQColor(*look.checkBoxFill));
        } else {
            // A 7 x 7 tick in the middle of the 15-pixel mark cell.
            const int x = r.left + 5 + 4, y = r.top + 3 + (r.Height() - 6 - 7) / 2 + 1;
            // Each column is three pixels tall starting at this row, so the stroke goes down for
            // three columns and then up for four.
            static constexpr int kRows[7] = {2, 3, 4, 3, 2, 1, 0}; // top row of each column
            for (int i = 0; i < 7; ++i)
                p.fillRect(QRect(x + i, y + kRows[i], 1, 3), mark);
        }
    }

    // Label before the first tab, accelerator after it; views on the option's text, so
    // painting copies no strings.
    const qsizetype tab = opt.text.indexOf(QLatin1Char('\t'));
    // fromRawData makes views into opt.text, valid while the option lives, which covers this whole
    // call.
    const QString label =
        QString::fromRawData(opt.text.constData(), tab < 0 ? opt.text.size() : tab);
    const QString accel =
        tab < 0 ? QString()
                : QString::fromRawData(opt.text.constData() + tab + 1, opt.text.size() - tab - 1);
    // An item with no label draws no accelerator and no submenu arrow either.
    if (label.isEmpty())
        return;
    p.setPen(ToQColor(look.text));
    p.setFont(opt.font);
    // Mnemonic underlines follow the style hint, so they can stay hidden until the platform asks
    // for them.
    const bool showMnemonic = styleHint(SH_UnderlineShortcut, &opt, w) != 0;
    const int mnemonicFlag = showMnemonic ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    {
        // The holder sets bold only for this block, so the accelerator below is drawn in the
        // normal weight.
        CBoldFontHolder bold(p, look.boldLabel);
        const QRect labelRect(r.left + menulayout::kTextLeft, r.top,
                              qMax(0, r.right - r.left - menulayout::kTextLeft), r.Height());
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonicFlag,
                   label);
    }
    if (!accel.isEmpty()) {
        // Right-aligned, ending kAccelRightGap pixels short of the item's right edge.
        const QRect accelRect(r.left, r.top, r.Width() - menulayout::kAccelRightGap, r.Height());
        p.drawText(accelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accel);
    }
    if (opt.menuItemType == QStyleOptionMenuItem::SubMenu) {
        // A small arrow pointing right for items that open a submenu.
        const int ax = r.right - 8, ay = r.top + r.Height() / 2;
        // Columns 7, 5, 3 and 1 pixels tall, each starting one row lower, form a triangle that
        // points right.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRect(ax - 3 + i, ay - 3 + i, 1, 7 - 2 * i), ToQColor(look.text));
    }
}

void CFlatMenuStyle::DrawMenuBarItem(const QStyleOptionMenuItem& opt, QPainter& p) const {
    const SysColors colours = CurrentSysColors();
    MenuItemState st;
    st.bar = true;
    // Pressed means sunken and selected together (the item's menu is open); selected alone counts
    // as hot, i.e. under the mouse.
    st.selected = (opt.state & State_Sunken) != 0 && (opt.state & State_Selected) != 0;
    st.hot = (opt.state & State_Selected) != 0;
    st.disabled = (opt.state & State_Enabled) == 0;
    const MenuItemLook look = ComputeMenuItemLook(colours, st);
    const EdgeRect r = EdgeRect::From(opt.rect);
    // The last 4 pixels on the right are kept out of the highlight for the shadow strip.
    const EdgeRect inner{r.left, r.top, r.right - 4, r.bottom};
    if (look.highlightFrame) {
        PaintFramedRect(p, inner, *look.highlightFrame, look.highlightFill);
        // The strip is first filled with the face colour, so a hot item shows no shadow in it.
        p.fillRect(QRect(inner.right, r.top, 4, r.Height()), ToQColor(colours.btnFace));
        if (look.pressedBarShadow) {
            // The pressed item casts the right band of the menu shadow, rows from its top.
            const QColor face = ToQColor(colours.btnFace);
            // Columns run from the right edge inward, and rows start 4 below the item's top.
            for (int c = 0; c < 4; ++c)
                for (int y = 4; y < r.Height(); ++y) {
                    const int f = RightBandFactor(c, y);
                    p.fillRect(QRect(r.right - 1 - c, r.top + y, 1, 1),
                               QColor(DarkenChannel(face.red(), f), DarkenChannel(face.green(), f),
                                      DarkenChannel(face.blue(), f)));
                }
        }
    } else {
        p.fillRect(opt.rect, ToQColor(colours.btnFace));
    }
    p.setPen(ToQColor(look.text));
    // The text is centred in the area without the strip, and mnemonics are always underlined here.
    p.drawText(inner.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
               opt.text);
}

} // namespace hvx

#include "ui/toolkit/CFlatMenu.h"

#include "core/toolkit/MenuMeasures.h"
#include "core/toolkit/MenuShadow.h"
#include "ui/toolkit/CFlatMenuStyle.h"
#include "ui/toolkit/CaptureScreenRect.h"
#include "ui/toolkit/CommandImages.h"
#include "ui/toolkit/SystemColors.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

#include <string>
#include <vector>

namespace hvx {

namespace {

constexpr char kFlatProperty[] = "XPWndProp_MenuXP";
constexpr char kBandProperty[] = "hvxMenuShadowBand";

} // namespace

void EnableFlatMenus(QWidget* owner, bool on) {
    if (owner != nullptr)
        owner->setProperty(kFlatProperty, on ? QVariant(1) : QVariant());
}

bool FlatMenusEnabled(const QWidget* owner) {
    return owner != nullptr && owner->property(kFlatProperty).toInt() == 1;
}

CFlatMenu::CFlatMenu(QWidget* owner) : QMenu(owner) {
    Init();
}

CFlatMenu::CFlatMenu(const QString& title, QWidget* owner) : QMenu(title, owner) {
    Init();
}

void CFlatMenu::Init() {
    // Where the screen cannot be grabbed but windows may be see-through (a compositing
    // desktop), the band is drawn as a translucent shadow instead.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        SetTranslucentShadow(true);
    connect(this, &QMenu::aboutToShow, this, &CFlatMenu::Prepare);
    Prepare();
}

void CFlatMenu::SetTranslucentShadow(bool on) {
    m_translucent = on;
    setAttribute(Qt::WA_TranslucentBackground, on);
    BuildBand();
}

QAction* CFlatMenu::AddCommand(int commandId, const QString& text) {
    QAction* a = addAction(text);
    a->setData(commandId);
    return a;
}

CFlatMenu* CFlatMenu::AddSubMenu(const QString& title) {
    auto* sub = new CFlatMenu(title, this);
    addMenu(sub);
    return sub;
}

void CFlatMenu::Prepare() {
    // A submenu follows the menu it hangs from; a top menu follows its owner window, and
    // a menu without an owner is flat.
    bool flat = true;
    if (auto* parentMenu = qobject_cast<CFlatMenu*>(parentWidget()))
        flat = parentMenu->m_flat;
    else if (parentWidget() != nullptr)
        flat = FlatMenusEnabled(parentWidget());
    m_flat = flat;
    const int band = flat ? menulayout::kShadowBand : 0;
    if (flat && style() != CFlatMenuStyle::Instance())
        setStyle(CFlatMenuStyle::Instance());
    else if (!flat && style() == CFlatMenuStyle::Instance())
        setStyle(nullptr);
    if (band != m_band) {
        m_band = band;
        setProperty(kBandProperty, band);
        setContentsMargins(0, 0, band, band);
    }
    if (!flat)
        return;
    for (QAction* a : actions()) {
        bool isCommand = false;
        const int id = a->data().toInt(&isCommand);
        if (isCommand && a->icon().isNull()) {
            const QIcon icon = CommandImage(id);
            if (!icon.isNull())
                a->setIcon(icon);
        }
    }
}

void CFlatMenu::showEvent(QShowEvent* e) {
    // The screen is grabbed before the menu appears on it.
    if (m_band > 0 && !m_translucent)
        SetBackground(CaptureScreenRect(QRect(pos(), size())));
    else if (m_band > 0)
        BuildBand();
    QMenu::showEvent(e);
}

void CFlatMenu::resizeEvent(QResizeEvent* e) {
    QMenu::resizeEvent(e);
    if (m_band > 0 && m_bandImage.size() != size())
        BuildBand();
}

void CFlatMenu::SetBackground(const QPixmap& background) {
    m_background = background;
    BuildBand();
    update();
}

void CFlatMenu::BuildBand() {
    if (m_band <= 0) {
        m_bandImage = QImage();
        return;
    }
    const int w = width(), h = height();
    m_bandImage = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    m_bandImage.fill(Qt::transparent);
    if (m_translucent) {
        // Black at the opacity that darkens whatever lies beneath by the band's factor.
        ForEachShadowPixel(w, h, [&](int x, int y, int f) {
            m_bandImage.setPixel(x, y, qRgba(0, 0, 0, 255 - DarkenChannel(255, f)));
        });
        return;
    }
    QImage bg;
    if (!m_background.isNull())
        bg = m_background.toImage().convertToFormat(QImage::Format_RGB32);
    const QColor face = ToQColor(CurrentSysColors().btnFace);
    ForEachShadowPixel(w, h, [&](int x, int y, int f) {
        const QRgb under = (x < bg.width() && y < bg.height()) ? bg.pixel(x, y) : face.rgb();
        m_bandImage.setPixel(x, y,
                             qRgb(DarkenChannel(qRed(under), f), DarkenChannel(qGreen(under), f),
                                  DarkenChannel(qBlue(under), f)));
    });
    // The two corners beyond the band's ends show what was under the menu.
    auto copyCorner = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h || qAlpha(m_bandImage.pixel(x, y)) != 0)
                    continue;
                const QRgb under =
                    (x < bg.width() && y < bg.height()) ? bg.pixel(x, y) : face.rgb();
                m_bandImage.setPixel(x, y, under | 0xFF000000u);
            }
    };
    copyCorner(QRect(w - m_band, 0, m_band, 8));               // top right, above the band
    copyCorner(QRect(0, h - m_band, 8, m_band));               // bottom left, before the band
    copyCorner(QRect(w - m_band, h - m_band, m_band, m_band)); // the tapered corner
}

void CFlatMenu::paintEvent(QPaintEvent* e) {
    QMenu::paintEvent(e);
    if (m_band > 0 && m_flat) {
        // The menu clips its border to the outermost pixels; with a shadow band the
        // border lies further in, so it is drawn again here, then the band.
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameMenu, &opt, &p, this);
        if (!m_bandImage.isNull())
            p.drawImage(0, 0, m_bandImage);
    }
}

void CFlatMenu::keyPressEvent(QKeyEvent* e) {
    const QString typed = e->text();
    const bool plainKey = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    if (m_flat && plainKey && typed.size() == 1 && typed[0].isPrint() && !typed[0].isSpace()) {
        std::vector<std::string> labels;
        const QList<QAction*> list = actions();
        for (QAction* a : list)
            labels.push_back(a->isSeparator() || !a->isVisible()
                                 ? std::string()
                                 : SplitMenuText(a->text().toStdString()).label);
        const std::uint32_t answer = MenuCharLookup(labels, typed[0].unicode(), menuflags::kPopup);
        if (answer != 0) {
            QAction* chosen = list[static_cast<int>(answer - kMenuCharExecute)];
            if (chosen->isEnabled()) {
                setActiveAction(chosen);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QMenu::keyPressEvent(&enter);
            }
        }
        e->accept();
        return; // no match: nothing happens, as with any menu without that key
    }
    QMenu::keyPressEvent(e);
}

} // namespace hvx

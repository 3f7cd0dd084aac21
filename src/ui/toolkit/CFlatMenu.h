#pragma once

#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace hvx {

// Switches the flat menu look on or off for the menus a window owns.
void EnableFlatMenus(QWidget* owner, bool on);
bool FlatMenusEnabled(const QWidget* owner);

// A menu in the flat look (CFlatMenuStyle) with a soft 4-pixel shadow at its right and
// bottom, painted over a grab of the screen beneath it. Items that carry a command id
// (AddCommand, or an action whose data() is an int) show the picture registered for the
// command with AssignCommandImage. A typed character chooses the first item whose label
// has "&" before it. When the owner has flat menus switched off, the menu is left to
// the desktop's own style.
class CFlatMenu : public QMenu {
    Q_OBJECT
public:
    explicit CFlatMenu(QWidget* owner = nullptr);
    CFlatMenu(const QString& title, QWidget* owner = nullptr);

    QAction* AddCommand(int commandId, const QString& text);
    CFlatMenu* AddSubMenu(const QString& title);

    // Shadow band width in use (0 when the platform code asks for none or the menu is
    // left to the desktop style).
    int ShadowBand() const { return m_band; }
    // What was grabbed under the menu when it opened (null when nothing could be).
    const QPixmap& Background() const { return m_background; }
    // Applies the look and the command pictures; runs before every opening.
    void Prepare();
    // Paints the shadow band over a background picture of the menu's size (the grab,
    // or a plain face colour when there is none).
    void SetBackground(const QPixmap& background);
    // Draws the band as a see-through shadow over whatever lies beneath, for desktops
    // that composite windows but cannot be grabbed. Set before the menu first shows.
    void SetTranslucentShadow(bool on);
    bool TranslucentShadow() const { return m_translucent; }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Init();
    void BuildBand();

    int m_band = 0;
    bool m_flat = false;
    bool m_translucent = false;
    QPixmap m_background;
    QImage m_bandImage; // the darkened band, built once per opening
};

} // namespace hvx

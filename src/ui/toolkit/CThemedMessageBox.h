#pragma once

#include <QIcon>
#include <QMessageBox>

namespace hvx {

// A message box in the desktop's look: its picture comes from the icon theme
// (dialog-information, dialog-warning, ...) and its buttons carry no pictures. Without this,
// a desktop that has no icon theme of its own (none, or only hicolor) gets the built-in
// fallback: old pictures beside the text and a green check and hand on the OK button.
class CThemedMessageBox : public QMessageBox {
    Q_OBJECT
public:
    CThemedMessageBox(Icon icon, const QString& title, const QString& text,
                      StandardButtons buttons = Ok, QWidget* parent = nullptr);

    // The icon theme's picture for a message of this kind; null when no installed theme
    // has one (the style's own picture is used then). A desktop without an icon theme of
    // its own is given Adwaita, where that is installed.
    static QIcon ThemeIcon(Icon icon);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DropButtonPictures();
};

} // namespace hvx

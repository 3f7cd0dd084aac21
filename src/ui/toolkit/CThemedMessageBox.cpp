/*
 * Gives message boxes pictures from the desktop icon theme. ThemeIcon maps the message kind to an
 * icon name and tries the current theme. Only when no theme, or just hicolor, is set does it add
 * the data folders' icon directories and switch the whole application to Adwaita, where that is
 * installed. The constructor sets the picture at the style's icon size. It strips button pictures
 * there and again on show.
 */
#include "ui/toolkit/CThemedMessageBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>

namespace hvx {

namespace {

// NoIcon, or any value not listed, gives an empty name, which ThemeIcon returns as a null icon.
QString IconName(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("dialog-information");
    case QMessageBox::Warning:
        return QStringLiteral("dialog-warning");
    case QMessageBox::Critical:
        return QStringLiteral("dialog-error");
    case QMessageBox::Question:
        return QStringLiteral("dialog-question");
    case QMessageBox::NoIcon:
        break;
    }
    return {};
}

// The folders icon themes live in, as the desktop names them; some platforms (offscreen)
// name none.
void EnsureThemeSearchPaths() {
    // Adds "<data folder>/icons" only when it exists and is not yet listed. The search paths are
    // written only when one was added.
    QStringList paths = QIcon::themeSearchPaths();
    bool changed = false;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (!paths.contains(icons) && QFileInfo(icons).isDir()) {
            paths.append(icons);
            changed = true;
        }
    }
    if (changed)
        QIcon::setThemeSearchPaths(paths);
}

// A theme counts as installed when some search path holds "<theme>/index.theme".
bool ThemeInstalled(const QString& theme) {
    for (const QString& path : QIcon::themeSearchPaths()) {
        if (QFileInfo(QDir(path).filePath(theme + QStringLiteral("/index.theme"))).isFile())
            return true;
    }
    return false;
}

} // namespace

QIcon CThemedMessageBox::ThemeIcon(Icon icon) {
    const QString name = IconName(icon);
    if (name.isEmpty())
        return {};
    QIcon found = QIcon::fromTheme(name);
    if (!found.isNull())
        return found;
    // hicolor is only the base every theme falls back to: it holds no dialog pictures.
    const QString theme = QIcon::themeName();
    // A desktop with a real theme that lacks this picture gets null, which leaves the style's
    // picture.
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        return {};
    EnsureThemeSearchPaths();
    if (!ThemeInstalled(QStringLiteral("Adwaita")))
        return {};
    // This changes the theme for the whole application, not just this box.
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    return QIcon::fromTheme(name);
}

CThemedMessageBox::CThemedMessageBox(Icon icon, const QString& title, const QString& text,
                                     StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent) {
    const QIcon themed = ThemeIcon(icon);
    if (!themed.isNull()) {
        // The pixmap uses the style's message box icon size at the device pixel ratio, so it stays
        // sharp on high-density screens.
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        setIconPixmap(themed.pixmap(QSize(size, size), devicePixelRatio()));
    }
    DropButtonPictures();
}

void CThemedMessageBox::showEvent(QShowEvent* event) {
    DropButtonPictures(); // buttons added after construction
    QMessageBox::showEvent(event);
}

// An empty QIcon removes a button's picture.
void CThemedMessageBox::DropButtonPictures() {
    for (QAbstractButton* b : buttons())
        b->setIcon(QIcon());
}

} // namespace hvx

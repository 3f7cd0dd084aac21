#include "ui/toolkit/CommandImages.h"

#include "ui/toolkit/BuiltInImage.h"

#include <QHash>
#include <QPixmap>

// The pictures are compiled into the static ui library; a static library's resources
// must be registered by hand, or the linker drops them.
static void RegisterToolkitResources() {
    Q_INIT_RESOURCE(toolkit);
}

namespace hvx {

void EnsureToolkitResources() {
    static const bool once = [] {
        RegisterToolkitResources();
        return true;
    }();
    (void)once;
}

namespace {

QHash<int, QIcon>& Registry() {
    static QHash<int, QIcon> registry;
    return registry;
}

} // namespace

void AssignCommandImage(int commandId, const QIcon& icon) {
    if (icon.isNull())
        Registry().remove(commandId);
    else
        Registry().insert(commandId, icon);
}

void AssignCommandImage(int commandId, const QList<QIcon>& images, int index) {
    AssignCommandImage(commandId, (index >= 0 && index < images.size()) ? images[index] : QIcon());
}

QIcon CommandImage(int commandId) {
    return Registry().value(commandId);
}

QIcon ResourceIcon(int id) {
    // Built-in pixels: an icon read from its file would load every image format plugin.
    const QImage picture = BuiltInImage(QStringLiteral(":/hvx/icons/%1.png").arg(id));
    if (picture.isNull())
        return QIcon();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(picture));
    const QImage small = BuiltInImage(QStringLiteral(":/hvx/icons/%1-16.png").arg(id));
    if (!small.isNull())
        icon.addPixmap(QPixmap::fromImage(small));
    return icon;
}

QList<QIcon> MenuImageList() {
    QList<QIcon> list;
    for (int id : {176, 177, 178, 132, 128, 179, 180, 186})
        list.append(ResourceIcon(id));
    return list;
}

} // namespace hvx

#pragma once

#include <QIcon>
#include <QList>

namespace hvx {

// Pictures of commands, shown in the icon strip of flat menus. The registry lives for
// the whole process, like the menu style itself.
void AssignCommandImage(int commandId, const QIcon& icon);
// The image list form: picture `index` of `images`; an index out of range clears it.
void AssignCommandImage(int commandId, const QList<QIcon>& images, int index);
QIcon CommandImage(int commandId);

// Makes the pictures compiled into the program reachable under ":/hvx/".
void EnsureToolkitResources();

// A picture compiled into the program: icon resource `id` (program icon 128, menu icons
// 132, 176-180 and 186), null when there is none.
QIcon ResourceIcon(int id);
// The menu image list of the monitor: icons 176, 177, 178, 132, 128, 179, 180, 186 as
// images 0 to 7.
QList<QIcon> MenuImageList();

} // namespace hvx

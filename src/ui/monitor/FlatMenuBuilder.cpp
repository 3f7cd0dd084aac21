/*
 * Turns a MonitorMenu item tree into a CFlatMenu. Build makes the top-level menu and Fill walks
 * each item list recursively, turning separators, popups and command items into Qt entries. Build
 * calls Prepare only once every level has been filled.
 */
#include "ui/monitor/FlatMenuBuilder.h"

#include "ui/toolkit/CFlatMenu.h"
#include "ui/toolkit/CommandImages.h"

namespace hvx {

std::unique_ptr<CFlatMenu> FlatMenuBuilder::Build(const MonitorMenu& menu, QWidget* owner) {
    auto flat = std::make_unique<CFlatMenu>(QString::fromStdString(menu.title), owner);
    Fill(flat.get(), menu.items);
    flat->Prepare(); // the look follows the owner, now that the items are there
    return flat;
}

void FlatMenuBuilder::Fill(CFlatMenu* target, const std::vector<MonitorMenuItem>& items) {
    for (const MonitorMenuItem& item : items) {
        switch (item.kind) {
        case MonitorMenuItem::Kind::Separator:
            target->addSeparator();
            break;
        case MonitorMenuItem::Kind::Popup: {
            CFlatMenu* sub = target->AddSubMenu(QString::fromStdString(item.text));
            // The submenu is filled before its own action's enabled state is set, so a disabled
            // popup greys the entry that opens it.
            Fill(sub, item.children);
            sub->menuAction()->setEnabled(item.enabled);
            break;
        }
        case MonitorMenuItem::Kind::Item: {
            QAction* a = target->AddCommand(item.command, QString::fromStdString(item.text));
            if (item.iconId != 0)
                a->setIcon(ResourceIcon(item.iconId));
            a->setEnabled(item.enabled);
            // Only the first default-marked item in each menu level becomes the default; later
            // ones in the same level stay plain. Each submenu keeps its own default.
            if (item.isDefault && target->defaultAction() == nullptr)
                target->setDefaultAction(a);
            break;
        }
        }
    }
}

} // namespace hvx

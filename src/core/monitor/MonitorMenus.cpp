/*
 * Builds the tray and context menus from the language modules' menu resources. The first popup of
 * the menu is looked up in the current resource module, then in the built-in module. Its children
 * are converted to MonitorMenuItems carrying command ids and icons. The context menu then has each
 * item's enabled flag set from whether Apache and MySQL are running, while the tray keeps every
 * item enabled.
 */
#include "core/monitor/MonitorMenus.h"

#include "core/lang/LangModule.h"
#include "core/lang/LanguageStartup.h"
#include "core/monitor/MonitorCommands.h"

namespace hvx {

namespace {

// Separators and popups keep command 0 and so get icon 0. Children are converted recursively,
// keeping their order.
MonitorMenuItem Convert(const MenuEntry& entry) {
    MonitorMenuItem item;
    switch (entry.kind) {
    case MenuEntry::Kind::Item:
        item.kind = MonitorMenuItem::Kind::Item;
        break;
    case MenuEntry::Kind::Separator:
        item.kind = MonitorMenuItem::Kind::Separator;
        break;
    case MenuEntry::Kind::Popup:
        item.kind = MonitorMenuItem::Kind::Popup;
        break;
    }
    if (item.kind == MonitorMenuItem::Kind::Item)
        item.command = static_cast<int>(entry.id);
    item.text = entry.text;
    item.isDefault = entry.isDefault;
    item.iconId = MenuIconForCommand(item.command);
    for (const MenuEntry& child : entry.children)
        item.children.push_back(Convert(child));
    return item;
}

// A menu that exists but has no popup entry gives nullptr, just like a missing menu.
const MenuEntry* FirstPopup(const LangModule& module, int menuId) {
    const auto* entries = module.Menu(static_cast<unsigned>(menuId));
    if (entries == nullptr)
        return nullptr;
    for (const MenuEntry& entry : *entries) {
        if (entry.kind == MenuEntry::Kind::Popup)
            return &entry;
    }
    return nullptr;
}

MonitorMenu BuildMenu(int menuId) {
    MonitorMenu menu;
    menu.menuId = menuId;
    const MenuEntry* popup = FirstPopup(ResourceModule(), menuId);
    // A language module without the menu: the program's own menu stands in.
    if (popup == nullptr)
        popup = FirstPopup(LangModule::BuiltIn(), menuId);
    // When neither module has the menu, the result keeps its menuId but has an empty title and no
    // items, so DefaultCommand returns 0.
    if (popup == nullptr)
        return menu;
    menu.title = popup->text;
    for (const MenuEntry& child : popup->children)
        menu.items.push_back(Convert(child));
    return menu;
}

// Recurses into popups. Popups and separators themselves keep enabled at its default of true.
void EnableContextItems(std::vector<MonitorMenuItem>& items, bool apacheRunning,
                        bool mysqlRunning) {
    for (MonitorMenuItem& item : items) {
        if (item.kind == MonitorMenuItem::Kind::Item)
            item.enabled =
                MonitorMenus::ContextItemEnabled(item.command, apacheRunning, mysqlRunning);
        EnableContextItems(item.children, apacheRunning, mysqlRunning);
    }
}

} // namespace

MonitorMenu MonitorMenus::Tray() {
    return BuildMenu(kMenuTray);
}

MonitorMenu MonitorMenus::Context(bool apacheRunning, bool mysqlRunning) {
    MonitorMenu menu = BuildMenu(kMenuContext);
    EnableContextItems(menu.items, apacheRunning, mysqlRunning);
    return menu;
}

// For example, with Apache stopped and MySQL running, the three page items are greyed and the
// console stays enabled.
bool MonitorMenus::ContextItemEnabled(int command, bool apacheRunning, bool mysqlRunning) {
    switch (command) {
    case kCommandHomePage:
    case kCommandAdminPage:
    case kCommandPhpMyAdmin:
        return apacheRunning;
    case kCommandMysqlConsole:
        return mysqlRunning;
    default:
        return true;
    }
}

} // namespace hvx

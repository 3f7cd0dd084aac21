#pragma once

#include <string>
#include <vector>

namespace hvx {

// One entry of a menu as the views draw it: built by the controller from the current
// language module, with the enabled state and picture already decided.
struct MonitorMenuItem {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    int command = 0;        // command id of an item (0 for separators and popups)
    std::string text;       // label, "&" marks the access key
    bool enabled = true;    // false: drawn grey and not chosen
    bool isDefault = false; // drawn bold; the tray's double click runs it
    int iconId = 0;         // picture resource ("<id>.png" of the bundle's icons), 0 for none
    std::vector<MonitorMenuItem> children; // entries of a popup
};

// A menu resource's first popup: what a right click shows.
struct MonitorMenu {
    int menuId = 0;
    std::string title;                  // the popup's title
    std::vector<MonitorMenuItem> items; // empty when the language module lacks the menu
    // The default item's command (0 when there is none).
    int DefaultCommand() const;
};

} // namespace hvx

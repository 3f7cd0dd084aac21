#pragma once

#include "core/monitor/MonitorMenu.h"

#include <memory>
#include <vector>

class QWidget;

namespace hvx {

class CFlatMenu;

// Turns a menu as the controller built it into a flat menu: items carry their command id
// as the action's data, their picture and enabled state; the default item is bold;
// popups become submenus.
class FlatMenuBuilder {
public:
    // A new menu owned by `owner` (whose flat-menu switch decides the look; none: flat).
    static std::unique_ptr<CFlatMenu> Build(const MonitorMenu& menu, QWidget* owner = nullptr);
    static void Fill(CFlatMenu* target, const std::vector<MonitorMenuItem>& items);
};

} // namespace hvx

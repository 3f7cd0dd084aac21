#pragma once

#include "core/monitor/MonitorMenu.h"

namespace hvx {

// The monitor's two menus, from the current language module (a module that lacks one
// gives the program's own): 139, the tray's, every item enabled, and 190, the window's
// context menu, whose page items need Apache running and whose console needs MySQL.
class MonitorMenus {
public:
    static MonitorMenu Tray();
    static MonitorMenu Context(bool apacheRunning, bool mysqlRunning);
    // Whether the context menu offers `command` enabled (commands it lacks: true).
    static bool ContextItemEnabled(int command, bool apacheRunning, bool mysqlRunning);
};

} // namespace hvx

/*
 * Finds the default command by a depth-first walk. Entries are checked in order, and each popup's
 * subtree is searched before the next entry, so the first default item found wins.
 */
#include "core/monitor/MonitorMenu.h"

namespace hvx {

namespace {

int FindDefault(const std::vector<MonitorMenuItem>& items) {
    for (const auto& item : items) {
        if (item.kind == MonitorMenuItem::Kind::Item && item.isDefault)
            return item.command;
        if (item.kind == MonitorMenuItem::Kind::Popup) {
            if (const int found = FindDefault(item.children); found != 0)
                return found;
        }
    }
    return 0;
}

} // namespace

int MonitorMenu::DefaultCommand() const {
    return FindDefault(items);
}

} // namespace hvx

#pragma once

#include "core/monitor/MonitorMenu.h"

#include <string>
#include <vector>

namespace hvx {

// What an entry of a tray menu section does when it is chosen.
struct TrayMenuAction {
    enum class Kind {
        None,        // no such entry (a menu since rebuilt)
        OpenAddress, // `address` in the desktop's browser
        RunProgram,  // `program` to its end; what it printed is shown to the user
    };
    Kind kind = Kind::None;
    std::string address;
    std::vector<std::string> program; // its path and arguments
    std::string caption;              // the title of the box with the program's output
    unsigned timeoutMs = 0;           // the program's time limit
};

// A part of the tray menu that a feature of its own fills in (the Sites submenu): it adds
// its entries each time the menu is built and says what each of its commands does.
class TrayMenuSection {
public:
    virtual ~TrayMenuSection() = default;
    // Adds the entries to `menu`; `port` is where Apache answers now.
    virtual void AddTo(MonitorMenu& menu, const std::string& port) = 0;
    // Whether `command` is one of this section's.
    virtual bool OwnsCommand(int command) const = 0;
    // What the entry `command` of the menu last built does.
    virtual TrayMenuAction ActionOf(int command) const = 0;
};

} // namespace hvx

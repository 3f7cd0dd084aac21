#pragma once

#include "core/monitor/MonitorMenu.h"

#include <string>

namespace hvx {

// A part of the tray menu that a feature of its own fills in (the Sites submenu): it adds
// its entries each time the menu is built and answers for the commands of its own range,
// each of which opens an address.
class TrayMenuSection {
public:
    virtual ~TrayMenuSection() = default;
    // Adds the entries to `menu`; `port` is where Apache answers now.
    virtual void AddTo(MonitorMenu& menu, const std::string& port) = 0;
    // Whether `command` is one of this section's.
    virtual bool OwnsCommand(int command) const = 0;
    // The address the entry `command` stands for; empty when the menu has no such entry.
    virtual std::string AddressOf(int command) const = 0;
};

} // namespace hvx

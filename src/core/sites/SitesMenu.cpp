#include "core/sites/SitesMenu.h"

#include "core/config/InstallLayout.h"
#include "core/monitor/MonitorCommands.h"

#include <cstddef>

namespace hvx {

SitesMenu::SitesMenu(std::string installDir) : m_installDir(std::move(installDir)) {}

void SitesMenu::AddTo(MonitorMenu& menu, const std::string& port) {
    m_shown = ScanSites(FormatPath(fmt::kHtdocsDir, m_installDir));
    if (m_shown.sites.size() > std::size_t(kMaxEntries))
        m_shown.sites.resize(std::size_t(kMaxEntries));
    m_port = port.empty() ? SitesPort(m_installDir) : port;

    MonitorMenuItem popup;
    popup.kind = MonitorMenuItem::Kind::Popup;
    popup.text = "Sites";
    for (std::size_t i = 0; i < m_shown.sites.size(); ++i) {
        MonitorMenuItem item;
        item.command = kFirstCommand + int(i);
        item.text = SiteHostName(m_shown.sites[i]);
        popup.children.push_back(std::move(item));
    }
    if (popup.children.empty()) {
        MonitorMenuItem none;
        none.text = "No sites yet: make a folder in htdocs";
        none.enabled = false;
        popup.children.push_back(std::move(none));
    }

    // After the last page entry; at the top when the menu has none.
    std::size_t at = 0;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const int c = menu.items[i].command;
        if (c == kCommandHomePage || c == kCommandAdminPage || c == kCommandPhpMyAdmin ||
            c == kCommandMysqlConsole)
            at = i + 1;
    }
    menu.items.insert(menu.items.begin() + std::ptrdiff_t(at), std::move(popup));
}

bool SitesMenu::Owns(int command) {
    return command >= kFirstCommand && command < kFirstCommand + kMaxEntries;
}

std::string SitesMenu::AddressOf(int command) const {
    if (!Owns(command))
        return {};
    const std::size_t index = std::size_t(command - kFirstCommand);
    if (index >= m_shown.sites.size())
        return {};
    return SiteAddress(m_shown.sites[index], m_port);
}

} // namespace hvx

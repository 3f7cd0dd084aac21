/*
 * Builds the tray's "Sites" popup from a fresh scan of htdocs/, and later maps a clicked command
 * id back to an address or to the trust program. AddTo stores the sites, port and HTTPS port in
 * members; AddressOf and ActionOf read only that stored state, so they answer for the menu as last
 * built until AddTo runs again. HTTP entry i gets kFirstCommand + i, HTTPS entry i gets
 * kFirstCommand + kMaxEntries + i, and the trust entry gets kFirstCommand + 2 * kMaxEntries.
 */
#include "core/sites/SitesMenu.h"

#include "core/config/InstallLayout.h"
#include "core/https/HttpsConfig.h"
#include "core/monitor/MonitorCommands.h"

#include <cstddef>

namespace hvx {

SitesMenu::SitesMenu(std::string installDir) : m_installDir(std::move(installDir)) {}

void SitesMenu::AddTo(MonitorMenu& menu, const std::string& port) {
    m_shown = ScanSites(FormatPath(fmt::kHtdocsDir, m_installDir));
    // The cap keeps the id ranges apart: HTTP ids run 3000..3499, HTTPS ids 3500..3999 and trust
    // is 4000, so a 501st site would collide with HTTPS entry 0.
    if (m_shown.sites.size() > std::size_t(kMaxEntries))
        m_shown.sites.resize(std::size_t(kMaxEntries));
    // An empty `port` falls back to the Port line of httpd.conf, which may itself be empty.
    m_port = port.empty() ? SitesPort(m_installDir) : port;
    m_httpsPort = HttpsPortServed(m_installDir);

    MonitorMenuItem popup;
    popup.kind = MonitorMenuItem::Kind::Popup;
    popup.text = "Sites";
    for (std::size_t i = 0; i < m_shown.sites.size(); ++i) {
        MonitorMenuItem item;
        item.command = kFirstCommand + int(i);
        item.text = SiteHostName(m_shown.sites[i]);
        popup.children.push_back(std::move(item));
        // Each HTTPS entry follows its own HTTP entry, so the two kinds alternate in the popup.
        if (m_httpsPort != 0) {
            MonitorMenuItem secure;
            secure.command = kFirstCommand + kMaxEntries + int(i);
            secure.text = SiteHostName(m_shown.sites[i]) + " (HTTPS)";
            popup.children.push_back(std::move(secure));
        }
    }
    if (m_httpsPort != 0) {
        MonitorMenuItem separator;
        separator.kind = MonitorMenuItem::Kind::Separator;
        popup.children.push_back(std::move(separator));
        MonitorMenuItem trust;
        trust.command = kTrustCommand;
        trust.text = "Trust HTTPS in my browsers";
        popup.children.push_back(std::move(trust));
    }
    // The popup is empty only with no sites and HTTPS off; with HTTPS on and no sites, it holds
    // just the separator and the trust entry.
    if (popup.children.empty()) {
        MonitorMenuItem none;
        none.text = "No sites yet: make a folder in htdocs";
        none.enabled = false;
        popup.children.push_back(std::move(none));
    }

    // After the last page entry; at the top when the menu has none.
    std::size_t at = 0;
    // Keeps the index after the last page entry found: for items [Home, X, Admin, Y], `at` ends at
    // 3, so the popup lands before Y.
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const int c = menu.items[i].command;
        if (c == kCommandHomePage || c == kCommandAdminPage || c == kCommandPhpMyAdmin ||
            c == kCommandMysqlConsole)
            at = i + 1;
    }
    menu.items.insert(menu.items.begin() + std::ptrdiff_t(at), std::move(popup));
}

bool SitesMenu::Owns(int command) {
    // The range also admits ids whose entries don't exist in the current menu; AddressOf turns
    // those into an empty address.
    return command >= kFirstCommand && command <= kTrustCommand;
}

std::string SitesMenu::AddressOf(int command) const {
    if (!Owns(command))
        return {};
    const bool secure = command >= kFirstCommand + kMaxEntries;
    // For example, 3502 is secure with index 2, and 3002 is HTTP with index 2.
    const std::size_t index = std::size_t(command - kFirstCommand - (secure ? kMaxEntries : 0));
    // An id from an older, longer menu, or an HTTPS id after HTTPS went off, gives no address.
    if (index >= m_shown.sites.size() || (secure && m_httpsPort == 0))
        return {};
    if (secure)
        return "https://" + SiteHostName(m_shown.sites[index]) + ":" + std::to_string(m_httpsPort) +
               "/";
    return SiteAddress(m_shown.sites[index], m_port);
}

TrayMenuAction SitesMenu::ActionOf(int command) const {
    TrayMenuAction action;
    if (command == kTrustCommand) {
        // With HTTPS off, the action stays default-constructed and names no program.
        if (m_httpsPort == 0)
            return action;
        action.kind = TrayMenuAction::Kind::RunProgram;
        action.program = {m_installDir + "Halvex5-trust", "--trust"};
        action.caption = "Trust HTTPS in my browsers";
        action.timeoutMs = kTrustTimeoutMs;
        return action;
    }
    action.address = AddressOf(command);
    // The kind becomes OpenAddress only for a real address; otherwise it stays the default.
    if (!action.address.empty())
        action.kind = TrayMenuAction::Kind::OpenAddress;
    return action;
}

} // namespace hvx

#pragma once

#include "core/monitor/TrayMenuSection.h"
#include "core/sites/SiteList.h"

#include <string>

namespace hvx {

// The "Sites" submenu of the tray menu: one entry per site of htdocs/, each standing for
// the site's address, and while Apache serves HTTPS one more per site for its HTTPS
// address and, last, one that makes this user's browsers trust the local authority that
// signs the sites' certificates (Halvex5-trust --trust). The HTTP entries' command ids
// follow one another from kFirstCommand, the HTTPS ones from kFirstCommand + kMaxEntries.
class SitesMenu : public TrayMenuSection {
public:
    static constexpr int kFirstCommand = 3000;
    static constexpr int kMaxEntries = 500;
    static constexpr int kTrustCommand = kFirstCommand + 2 * kMaxEntries;
    // How long the trust program may take (certutil per browser profile; as root also the
    // system store's update, which takes seconds).
    static constexpr unsigned kTrustTimeoutMs = 120000;

    explicit SitesMenu(std::string installDir);

    // Puts the submenu into the tray menu, after its page entries (home page,
    // administration, phpMyAdmin, console), from the folders as they are now, with
    // addresses on `port`. Without a site it holds one entry that is not enabled and says
    // how to make one.
    void AddTo(MonitorMenu& menu, const std::string& port) override;
    // Whether `command` is one of this menu's ids.
    static bool Owns(int command);
    bool OwnsCommand(int command) const override { return Owns(command); }
    // The address of the entry `command` of the menu last built; empty when it has no such
    // entry (a menu since rebuilt).
    std::string AddressOf(int command) const;
    TrayMenuAction ActionOf(int command) const override;

    // The sites of the menu last built, in order.
    const SiteList& Shown() const { return m_shown; }

private:
    std::string m_installDir;
    SiteList m_shown;
    std::string m_port;
    int m_httpsPort = 0; // 0: HTTPS off when the menu was built
};

} // namespace hvx

#pragma once

#include "core/https/FirefoxProfiles.h"
#include "core/https/TrustStore.h"

#include <string>
#include <vector>

namespace hvx {

// The trust of the local authority in one action: every target gets it (or loses it), and
// each says how it went, one line each.
class LocalAuthorityTrust {
public:
    struct Result {
        std::vector<std::string> lines;
        bool ok = true; // every target did what was asked
    };

    explicit LocalAuthorityTrust(TrustStore& store) : m_store(store) {}

    // Adds the authority to every target: "Chromium/NSS: trusted", or "...: not trusted
    // (REASON)".
    Result Trust(const std::vector<TrustTarget>& targets);
    // Takes it out of every target that holds it: "Chromium/NSS: removed".
    Result Remove(const std::vector<TrustTarget>& targets);
    // Where it is trusted: "Chromium/NSS: yes", "Firefox profile X: no".
    Result Status(const std::vector<TrustTarget>& targets);

private:
    TrustStore& m_store;
};

// The targets of a user: the NSS database under `home` (always, made when missing), every
// Firefox profile found, and the system store at `systemStoreFile` when not empty (root).
std::vector<TrustTarget> TrustTargetsOf(const std::string& home,
                                        const std::vector<FirefoxProfile>& firefoxProfiles,
                                        const std::string& systemStoreFile);

} // namespace hvx

#pragma once

#include <optional>
#include <string>

namespace hvx {

// A place where programs look for the certificate authorities they trust.
struct TrustTarget {
    enum class Kind {
        UserNss,        // the user's NSS database (~/.pki/nssdb), read by Chromium and others
        FirefoxProfile, // the NSS database of one Firefox profile
        SystemStore,    // the system's store (only root may change it)
    };
    Kind kind = Kind::UserNss;
    std::string label;    // as the user reads it: "Chromium/NSS", "Firefox profile NAME"
    std::string location; // its folder (NSS) or file (system store)
};

// Adds the local authority to a trust target, takes it out, or asks whether it is there.
// The operating system's side (certutil, update-ca-certificates) implements it.
class TrustStore {
public:
    virtual ~TrustStore() = default;
    // Whether `target` trusts the authority; nothing (with the reason) when it cannot be
    // asked.
    virtual std::optional<bool> Holds(const TrustTarget& target, std::string& error) = 0;
    // false with the reason when it failed.
    virtual bool Add(const TrustTarget& target, std::string& error) = 0;
    virtual bool Remove(const TrustTarget& target, std::string& error) = 0;
};

} // namespace hvx

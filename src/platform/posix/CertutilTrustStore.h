#pragma once

#include "core/https/TrustStore.h"

#include <string>
#include <vector>

namespace hvx {

// The trust targets of this machine: NSS databases changed with `certutil` (Debian's
// libnss3-tools), and, for root, the system's store (a file in
// /usr/local/share/ca-certificates, then update-ca-certificates).
class CertutilTrustStore : public TrustStore {
public:
    // The authority's certificate file (PEM) and the name it is added under in NSS
    // databases (it begins with kNicknamePrefix; only Add needs it). Asking and removing go
    // by the certificate itself, under any name that begins so.
    CertutilTrustStore(std::string authorityPem, std::string nickname);

    static constexpr const char* kNicknamePrefix = "Halvex 5 local authority";

    std::optional<bool> Holds(const TrustTarget& target, std::string& error) override;
    bool Add(const TrustTarget& target, std::string& error) override;
    bool Remove(const TrustTarget& target, std::string& error) override;

    // Where root's system store takes the authority.
    static constexpr const char* kSystemStoreFile =
        "/usr/local/share/ca-certificates/halvex5-local-authority.crt";

    // The targets of the user whose home is `home`: the NSS database, the Firefox profiles
    // listed in every profiles.ini found, and the system store when this is root.
    static std::vector<TrustTarget> TargetsOf(const std::string& home);
    // The home folder: $HOME, else the account's.
    static std::string HomeFolder();

private:
    // The names under which the NSS database in `folder` holds this authority (only those
    // trusted for TLS servers when `trustedOnly`); `error` set when it cannot be asked.
    std::vector<std::string> OurNicknames(const std::string& folder, bool trustedOnly,
                                          std::string& error);
    bool EnsureNssDatabase(const std::string& folder, bool makeFolder, std::string& error);

    std::string m_authorityPem;
    std::string m_nickname;
};

} // namespace hvx

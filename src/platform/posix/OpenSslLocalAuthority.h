#pragma once

#include "core/https/SiteCertificatePolicy.h"

#include <memory>
#include <string>
#include <vector>

namespace hvx {

// This user's local certificate authority, kept in one folder that only the user may enter:
// ca.pem (its certificate) and ca.key (its private key, readable by the owner only). Made
// on first use: an EC P-256 key and a certificate whose name constraints allow only
// localhost, names below .localhost and .test, and the loopback addresses, so that even a
// stolen key can sign for nothing on the network. It issues the sites' certificates.
class OpenSslLocalAuthority {
public:
    // The authority in `folder`.
    explicit OpenSslLocalAuthority(std::string folder);
    ~OpenSslLocalAuthority();
    OpenSslLocalAuthority(const OpenSslLocalAuthority&) = delete;
    OpenSslLocalAuthority& operator=(const OpenSslLocalAuthority&) = delete;

    // The user's authority folder (LocalAuthorityFolder.h).
    static std::string DefaultFolder();

    const std::string& Folder() const { return m_folder; }
    // The authority's own name (its certificate's common name); empty before Ensure.
    std::string Name() const;
    std::string CertificateFile() const { return m_folder + "/ca.pem"; }
    std::string KeyFile() const { return m_folder + "/ca.key"; }

    // Loads the authority, making it first when it does not exist yet (under a lock, so that
    // two programs starting at once make one). false with the reason.
    bool Ensure(std::string& error);

    // Issues a certificate for `names` (local names, the first one also its subject) that is
    // good from now for `days` (and `extraSeconds`), with a new key, and puts both files in
    // place atomically (the key readable by its owner only). Needs Ensure first.
    bool Issue(const std::vector<std::string>& names, const std::string& certificateFile,
               const std::string& keyFile, int days, std::string& error, long extraSeconds = 0);

    // What a certificate and key file pair says, measured against this authority.
    CertificateFacts Inspect(const std::string& certificateFile, const std::string& keyFile) const;

    // Issues the certificate for `names` when SiteCertificateRenewalReason asks for it: then
    // `renewedBecause` says why; it stays empty when the files serve as they are. `served`,
    // when given, receives what the certificate that now serves says about itself.
    bool EnsureSiteCertificate(const std::vector<std::string>& names,
                               const std::string& certificateFile, const std::string& keyFile,
                               std::string& renewedBecause, std::string& error,
                               CertificateFacts* served = nullptr);

private:
    struct Keys;
    bool Load(std::string& error);
    bool Make(std::string& error);

    std::string m_folder;
    std::unique_ptr<Keys> m_keys;
};

} // namespace hvx

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hvx {

// When a site's certificate is made again. Times are seconds since 1970 (UTC).

// A site's certificate is good for this long (browsers refuse longer ones)...
inline constexpr int kSiteCertificateDays = 397;
// ...and is made again once fewer days than this are left, well before its end, so that a
// monitor left running for weeks never serves an expired one.
inline constexpr int kSiteRenewalDays = 60;
// The authority itself is good for ten years.
inline constexpr int kAuthorityDays = 3650;

// What a certificate file on the disk says about itself.
struct CertificateFacts {
    bool readable = false;      // a certificate could be read from the file
    std::int64_t notBefore = 0; // its validity
    std::int64_t notAfter = 0;
    std::vector<std::string> names; // its subject alternative names (DNS and IP)
    bool issuedByAuthority = false; // signed by the current authority's key
    bool keyMatches = false;        // the key file beside it holds its key
};

// Why the certificate for `names` must be made (again), or empty when it serves as it is:
// missing or unreadable, another authority's, a key that does not match, other names, not
// yet valid, or fewer than kSiteRenewalDays left.
std::string SiteCertificateRenewalReason(const CertificateFacts& facts,
                                         const std::vector<std::string>& names, std::int64_t now);

// Seconds until a certificate good until `notAfter` enters its renewal window (0 or less:
// it is in it).
std::int64_t SecondsUntilRenewal(std::int64_t notAfter, std::int64_t now);

} // namespace hvx

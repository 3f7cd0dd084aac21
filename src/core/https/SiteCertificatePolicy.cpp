/*
 * Decides whether a site certificate on disk must be made again and computes when a certificate
 * enters its renewal window. The checks run in a fixed order, and the first one that fails names
 * the reason.
 */
#include "core/https/SiteCertificatePolicy.h"

#include "core/https/LocalNames.h"

#include <algorithm>

namespace hvx {

namespace {

// Lower-cases, sorts and drops duplicates, so the two name lists compare equal whatever their
// order, case or repetition.
std::vector<std::string> SortedNames(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names)
        out.push_back(NormalLocalHostName(name));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

std::string SiteCertificateRenewalReason(const CertificateFacts& facts,
                                         const std::vector<std::string>& names, std::int64_t now) {
    if (!facts.readable)
        return "no certificate yet";
    if (!facts.issuedByAuthority)
        return "not issued by the current local authority";
    if (!facts.keyMatches)
        return "its key file does not match";
    if (SortedNames(facts.names) != SortedNames(names))
        return "it names other hosts";
    if (facts.notBefore > now)
        return "not valid yet";
    if (SecondsUntilRenewal(facts.notAfter, now) < 0)
        return facts.notAfter <= now ? "expired" : "near its end";
    return {};
}

std::int64_t SecondsUntilRenewal(std::int64_t notAfter, std::int64_t now) {
    // Example: notAfter = now + 90 days gives 30 * 86400 = 2592000 seconds.
    return notAfter - std::int64_t{kSiteRenewalDays} * 86400 - now;
}

} // namespace hvx

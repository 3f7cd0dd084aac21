/*
 * Runs the trust, removal and status actions of the local authority over a list of targets through
 * the TrustStore given at construction, and builds the target list for a user. Each action visits
 * the targets in order and never stops at a failure. It adds one line per target to the Result and
 * clears ok when a target fails. TrustTargetsOf lists the user's NSS database first, then each
 * Firefox profile, then the system store.
 */
#include "core/https/LocalAuthorityTrust.h"

namespace hvx {

LocalAuthorityTrust::Result LocalAuthorityTrust::Trust(const std::vector<TrustTarget>& targets) {
    Result result;
    for (const TrustTarget& target : targets) {
        // The error string is fresh for each target, so a reason from one target never shows on
        // the next target's line.
        std::string error;
        if (m_store.Add(target, error)) {
            result.lines.push_back(target.label + ": trusted");
        } else {
            result.ok = false;
            result.lines.push_back(target.label + ": not trusted (" + error + ")");
        }
    }
    return result;
}

LocalAuthorityTrust::Result LocalAuthorityTrust::Remove(const std::vector<TrustTarget>& targets) {
    Result result;
    for (const TrustTarget& target : targets) {
        std::string error;
        const std::optional<bool> holds = m_store.Holds(target, error);
        // Only a definite no skips the target, and it counts as success, so ok stays true. A query
        // that could not be answered (nullopt) falls through to the removal below.
        if (holds && !*holds) {
            result.lines.push_back(target.label + ": was not trusted");
            continue;
        }
        // Asked or not, a removal is tried: a database that cannot be read may still hold it.
        error.clear();
        // The reason left by a failed Holds was cleared above, so a failed removal reports only
        // its own error.
        if (m_store.Remove(target, error)) {
            result.lines.push_back(target.label + ": removed");
        } else {
            result.ok = false;
            result.lines.push_back(target.label + ": not removed (" + error + ")");
        }
    }
    return result;
}

LocalAuthorityTrust::Result LocalAuthorityTrust::Status(const std::vector<TrustTarget>& targets) {
    Result result;
    for (const TrustTarget& target : targets) {
        std::string error;
        const std::optional<bool> holds = m_store.Holds(target, error);
        // A target that cannot be asked makes the whole result not ok, while a plain no still
        // counts as an answer.
        if (!holds) {
            result.ok = false;
            result.lines.push_back(target.label + ": unknown (" + error + ")");
        } else {
            result.lines.push_back(target.label + (*holds ? ": yes" : ": no"));
        }
    }
    return result;
}

std::vector<TrustTarget> TrustTargetsOf(const std::string& home,
                                        const std::vector<FirefoxProfile>& firefoxProfiles,
                                        const std::string& systemStoreFile) {
    std::vector<TrustTarget> targets;
    targets.push_back({TrustTarget::Kind::UserNss, "Chromium/NSS", home + "/.pki/nssdb"});
    for (const FirefoxProfile& profile : firefoxProfiles)
        targets.push_back(
            {TrustTarget::Kind::FirefoxProfile, "Firefox profile " + profile.name, profile.folder});
    // An empty file name leaves the system store out, so the list then holds only the NSS database
    // and the profiles.
    if (!systemStoreFile.empty())
        targets.push_back({TrustTarget::Kind::SystemStore, "system store", systemStoreFile});
    return targets;
}

} // namespace hvx

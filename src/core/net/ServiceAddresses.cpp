/*
 * Holds the three service base addresses and builds each request URL by appending a fixed path to
 * one of them. The constructor sets the built-in defaults, and Load overrides each one only when
 * its INI key holds a non-empty value. Every setter goes through Base, so a base never ends in a
 * slash and the appended paths, which start with one, never produce a double slash.
 */
#include "core/net/ServiceAddresses.h"

#include "core/config/InstallLayout.h"
#include "core/config/ProfileStore.h"
#include "core/net/UrlEncode.h"

namespace hvx {

namespace {

std::string Base(std::string_view value) {
    while (!value.empty() && value.back() == '/')
        value.remove_suffix(1);
    return std::string(value);
}

} // namespace

ServiceAddresses::ServiceAddresses()
    : m_strUpdateBase(kDefaultUpdateBase), m_strHalvexnetBase(kDefaultHalvexnetBase),
      m_strDnipBase(kDefaultDnipBase) {}

ServiceAddresses ServiceAddresses::Load(std::string_view installDir) {
    ServiceAddresses addresses;
    const std::string ini = IniPath(installDir);
    // Addresses may be longer than the usual 99 characters of an INI value.
    constexpr std::size_t kBuffer = 1024;
    const std::string update = ReadProfileString("Halvex", kUpdateKey, "", ini, kBuffer);
    const std::string halvexnet = ReadProfileString("Halvex", kHalvexnetKey, "", ini, kBuffer);
    const std::string dnip = ReadProfileString("Halvex", kDnipKey, "", ini, kBuffer);
    if (!update.empty())
        addresses.SetUpdateBase(update);
    if (!halvexnet.empty())
        addresses.SetHalvexnetBase(halvexnet);
    if (!dnip.empty())
        addresses.SetDnipBase(dnip);
    return addresses;
}

void ServiceAddresses::SetUpdateBase(std::string_view base) {
    m_strUpdateBase = Base(base);
}
void ServiceAddresses::SetHalvexnetBase(std::string_view base) {
    m_strHalvexnetBase = Base(base);
}
void ServiceAddresses::SetDnipBase(std::string_view base) {
    m_strDnipBase = Base(base);
}

std::string ServiceAddresses::VersionFileUrl() const {
    return m_strUpdateBase + kVersionPath;
}
std::string ServiceAddresses::UpdateListUrl() const {
    return m_strUpdateBase + kUpdateListPath;
}

std::string ServiceAddresses::UpdateFileUrl(std::string_view name) const {
    // Only the file name is encoded; the base and the fixed folder path are used as stored.
    return m_strUpdateBase + kUpdateFilesPath + PercentEncodePath(name);
}

std::string ServiceAddresses::HalvexnetUpdateUrl() const {
    return m_strHalvexnetBase + kHalvexnetPath;
}

std::string ServiceAddresses::DnipUpdateUrl() const {
    return m_strDnipBase + kDnipPath;
}

} // namespace hvx

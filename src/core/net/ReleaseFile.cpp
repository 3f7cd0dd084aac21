/*
 * Extracts the release number from the fetched release file for two readers. ScanReleaseNumber
 * does the scan: the key first, then one token. The monitor and updater variants differ only in
 * their fallback and in the longest result they allow.
 */
#include "core/net/ReleaseFile.h"

namespace hvx {

namespace {

constexpr std::string_view kKey = "VERSION=";
constexpr std::size_t kUpdaterVersionMax = 51;

bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<std::string> ScanReleaseNumber(std::string_view text) {
    if (text.substr(0, kKey.size()) != kKey)
        return std::nullopt;
    std::size_t pos = kKey.size();
    while (pos < text.size() && IsScanSpace(text[pos]))
        ++pos;
    std::size_t end = pos;
    while (end < text.size() && !IsScanSpace(text[end]) && text[end] != '\0')
        ++end;
    if (end == pos)
        return std::nullopt;
    return std::string(text.substr(pos, end - pos));
}

std::string MonitorRemoteVersion(std::string_view text) {
    if (text.find("VERSION") != std::string_view::npos) {
        if (auto number = ScanReleaseNumber(text))
            return *number;
    }
    // A body without a usable leading key, such as an HTML page, comes back whole and is compared
    // as it is.
    return std::string(text);
}

std::string UpdaterRemoteVersion(std::string_view text) {
    if (text.find("VERSION") == std::string_view::npos)
        return {};
    auto number = ScanReleaseNumber(text);
    if (!number)
        return {};
    if (number->size() > kUpdaterVersionMax)
        number->resize(kUpdaterVersionMax);
    return *number;
}

} // namespace hvx

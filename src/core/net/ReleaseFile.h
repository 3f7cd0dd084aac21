#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// The release file version.ini: "VERSION=" at the very first character, then the release
// number, a run of non-blank characters.

// The scan "VERSION=%s": the text must begin with "VERSION="; white space after the equals
// sign (blank, tab, line breaks, vertical tab, form feed) is skipped and the following run of
// non-white-space characters is the result. Nothing when the text does not begin with the key
// or only white space follows it.
std::optional<std::string> ScanReleaseNumber(std::string_view text);

// What the monitor compares with its local release: when the text contains "VERSION"
// anywhere and the scan finds a number, that number; otherwise the whole text as fetched.
std::string MonitorRemoteVersion(std::string_view text);

// What the updater compares: the scanned number cut to 51 characters, or empty when the text
// has no "VERSION" or the scan finds nothing.
std::string UpdaterRemoteVersion(std::string_view text);

} // namespace hvx

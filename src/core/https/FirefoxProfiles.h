#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// A Firefox profile: its name and its folder (absolute, without a final slash).
struct FirefoxProfile {
    std::string name;
    std::string folder;
};

// The profiles listed in the text of a profiles.ini that lies in `baseFolder`: each
// [ProfileN] section with a Path (relative to `baseFolder` when IsRelative=1). Sections of
// other kinds ([Install...], [General]) and profiles without a Path are skipped; a profile
// without a Name is named after its folder.
std::vector<FirefoxProfile> ParseFirefoxProfiles(std::string_view profilesIni,
                                                 const std::string& baseFolder);

// The folders where Firefox keeps profiles.ini under a home folder: the Debian package's,
// the snap's and the Flatpak's.
std::vector<std::string> FirefoxProfileRoots(const std::string& home);

} // namespace hvx

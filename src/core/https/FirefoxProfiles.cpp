/*
 * Parses the text of profiles.ini into profiles. Lines fill the current Section, and each new
 * header, as well as the end of the text, passes the finished section to AddProfile. AddProfile
 * keeps it only when it is a Profile section with a Path. Also lists the three profile roots under
 * a home folder.
 */
#include "core/https/FirefoxProfiles.h"

#include "core/common/TrimBlanks.h"

#include "core/common/AsciiCase.h"
#include "core/common/TextFile.h"

namespace hvx {

namespace {

struct Section {
    bool isProfile = false;
    std::string name;
    std::string path;
    bool relative = false;
};

// Example: base "/h/.mozilla/firefox" with relative Path "abc.default/" gives folder
// "/h/.mozilla/firefox/abc.default", named "abc.default" when it has no Name. A lone "/" keeps its
// slash and, with no last part, becomes its own name.
void AddProfile(const Section& s, const std::string& base, std::vector<FirefoxProfile>& out) {
    if (!s.isProfile || s.path.empty())
        return;
    std::string folder = s.relative ? base + "/" + s.path : s.path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string name = s.name;
    if (name.empty())
        name = folder.substr(folder.rfind('/') + 1);
    if (name.empty())
        name = folder;
    out.push_back({name, folder});
}

} // namespace

std::vector<FirefoxProfile> ParseFirefoxProfiles(std::string_view profilesIni,
                                                 const std::string& baseFolder) {
    std::vector<FirefoxProfile> out;
    Section current;
    for (const std::string& raw : SplitTextLines(profilesIni)) {
        const std::string_view line = TrimBlanks(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // The previous section is finished before the new one starts.
            AddProfile(current, baseFolder, out);
            current = Section{};
            const std::string_view title = line.substr(1, line.size() - 2);
            // The title must be longer than "Profile", so "[Profile0]" counts and "[Profile]" does
            // not.
            current.isProfile = title.size() > 7 && EqualsNoCase(title.substr(0, 7), "Profile");
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        const std::string value(TrimBlanks(line.substr(eq + 1)));
        if (EqualsNoCase(key, "Name"))
            current.name = value;
        else if (EqualsNoCase(key, "Path"))
            current.path = value;
        else if (EqualsNoCase(key, "IsRelative"))
            current.relative = value == "1";
    }
    // The last section has no following header, so it is finished here.
    AddProfile(current, baseFolder, out);
    return out;
}

std::vector<std::string> FirefoxProfileRoots(const std::string& home) {
    return {home + "/.mozilla/firefox", home + "/snap/firefox/common/.mozilla/firefox",
            home + "/.var/app/org.mozilla.firefox/.mozilla/firefox"};
}

} // namespace hvx

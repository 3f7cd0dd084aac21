/*
 * Reads and writes keys of a profile file through one parsed ProfileText per call. Reading returns
 * fallbacks for a missing file. Saving reads the file once, applies each edit that passes the
 * conflict rules to the parsed text, and replaces the file once at the end.
 */
#include "core/settings/ProfileEdits.h"

#include "core/config/ProfileStore.h"
#include "core/config/ProfileText.h"

namespace hvx {

std::string ReadProfileValue(const std::string& text, const char* section, const char* key,
                             const char* fallback) {
    return ReadProfileStringFromText(text, section, key, fallback);
}

std::vector<std::string> ReadProfileKeys(const std::string& path, std::span<const ini::IniKey> keys,
                                         SettingsReport& report) {
    std::string text;
    const FileError e = ReadSettingsFile(path, text);
    // A missing file is not reported: its keys just read as their fallbacks.
    if (e != FileError::None && e != FileError::NotFound)
        report.problems.push_back(FileProblem(path, e));
    const ProfileText parsed(text);
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (const ini::IniKey& k : keys)
        values.push_back(parsed.Read(k.section, k.name, k.fallback));
    return values;
}

FileError SaveProfileEdits(const std::string& path, const std::vector<ProfileEdit>& edits,
                           bool createMissing, std::string* reason) {
    std::string text;
    const FileError read = ReadSettingsFile(path, text);
    // A missing file goes on only with createMissing, starting from empty text; any other read
    // error stops before anything is written.
    if (read == FileError::NotFound && !createMissing)
        return read;
    if (read != FileError::None && read != FileError::NotFound)
        return read;
    ProfileText parsed(text);
    for (const ProfileEdit& e : edits) {
        // A missing key reads as e.loaded, so it counts as unchanged on disk.
        const std::string onDisk = parsed.Read(e.section, e.key, e.loaded);
        if (!e.addEmptyWhenMissing && e.current.empty() && !parsed.RawValue(e.section, e.key))
            continue;
        const bool userChanged = e.current != e.loaded;
        // E.g. loaded 128M and disk 256M: a current of 128M skips the key, while a current of 64M
        // is written over the 256M.
        if (!userChanged && onDisk != e.loaded)
            continue; // changed by hand while the sheet was open: theirs stands
        std::string value = e.written ? *e.written : e.current;
        for (char& c : value) {
            if (c == '\r' || c == '\n' || c == '\0')
                c = ' '; // a pasted line break must not start a line of its own
        }
        parsed.Write(e.section, e.key, value, e.raw);
    }
    // A file that was missing is written even when no edit changed the text, so createMissing
    // creates it.
    if (read == FileError::None && !parsed.Changed())
        return FileError::None;
    return ReplaceSettingsFile(path, parsed.Text(), reason);
}

} // namespace hvx

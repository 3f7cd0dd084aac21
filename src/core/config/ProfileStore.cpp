/*
 * Reads and writes single keys of an INI file by parsing its whole text with ProfileText. A read
 * takes the text from the thread's ProfileReadScope when one covers the file, otherwise from disk,
 * and then cuts the value as a fixed reader buffer would. A write first checks the names and value
 * on an empty text, then applies the same change to the current file inside one locked update of
 * the file replacer. Flags are read as strings and judged by their first character.
 */
#include "core/config/ProfileStore.h"

#include "core/common/FileReplacer.h"
#include "core/common/TextFile.h"
#include "core/config/ProfileReadScope.h"
#include "core/config/ProfileText.h"

#include <optional>

namespace hvx {

namespace {

// Cuts like a fixed reader buffer, but never in the middle of a UTF-8 sequence.
std::string CutToBuffer(std::string_view v, std::size_t bufferSize) {
    // With bufferSize 100, up to 99 bytes pass whole; a bufferSize of 0 gives an empty string.
    const std::size_t max = bufferSize == 0 ? 0 : bufferSize - 1;
    if (v.size() <= max)
        return std::string(v);
    std::size_t n = max;
    // Backs up over UTF-8 continuation bytes (10xxxxxx) so the cut falls on the start of a
    // character. With bufferSize 4, "ab" followed by the two bytes of "é" gives "ab", while "aé"
    // followed by "b" keeps "aé".
    while (n > 0 && (static_cast<unsigned char>(v[n]) & 0xC0) == 0x80)
        --n;
    return std::string(v.substr(0, n));
}

} // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view def,
                              const std::string& path, std::size_t bufferSize) {
    if (const ProfileText* cached = ProfileReadScope::TextOf(path))
        return CutToBuffer(cached->Read(section, key, def), bufferSize);
    const auto text = ReadFileBytes(path);
    // Without a file, the default is cut at its first NUL byte, if it has one, and then cut to the
    // buffer.
    if (!text)
        return CutToBuffer(def.substr(0, def.find('\0')), bufferSize);
    return CutToBuffer(ProfileText(*text).Read(section, key, def), bufferSize);
}

bool ApplyProfileWrite(std::string& text, std::string_view section, std::string_view key,
                       std::string_view value, bool raw) {
    ProfileText parsed(text);
    if (!parsed.Write(section, key, value, raw))
        return false;
    // Only a changed parse replaces the text, so writing the value that is already there leaves
    // the text byte for byte as it was.
    if (parsed.Changed())
        text = parsed.Text();
    return true;
}

std::string ReadProfileStringFromText(std::string_view text, std::string_view section,
                                      std::string_view key, std::string_view def) {
    return ProfileText(text).Read(section, key, def);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    std::string error;
    return WriteProfileString(section, key, value, path, error);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path, std::string& error) {
    std::string probe;
    // Trying the change on an empty text rejects bad names or values before the file is locked or
    // read, so error can tell them apart from file failures.
    if (!ApplyProfileWrite(probe, section, key, value)) {
        error = "invalid section or key name, or a line break in the value";
        return false;
    }
    // Read, change and replace under the file's update lock, so that two programs writing
    // different keys at once both keep their key.
    FileReplaceOptions options;
    options.newFileMode = kNewProfileFileMode;
    // Marks this thread's scope copy as stale before the update, so the next read in the scope
    // takes the file afresh whatever the outcome.
    ProfileReadScope::Written(path); // even a failed write may have changed what is there
    return CurrentFileReplacer().Update(
        path,
        [&](const std::optional<std::string>& current) {
            // A missing file starts as empty text, so the write creates the file with one section
            // and one key; the same arguments already passed the probe above.
            std::string text = current ? *current : std::string();
            ApplyProfileWrite(text, section, key, value);
            return text;
        },
        options, error);
}

bool IsProfileFlagOn(std::string_view value) {
    // Only an upper-case 'Y' in first place counts: "Yes" and "Y" are on, while "y", "N" and an
    // empty value are off.
    return !value.empty() && value.front() == 'Y';
}

bool ReadProfileFlag(std::string_view section, std::string_view key, bool def,
                     const std::string& path) {
    // The default becomes "Y" or "N", so a missing key goes through the same test as a present
    // one.
    return IsProfileFlagOn(ReadProfileString(section, key, def ? "Y" : "N", path));
}

} // namespace hvx

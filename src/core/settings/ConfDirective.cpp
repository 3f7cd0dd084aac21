/*
 * Finds, reads and rewrites single directive lines in Apache configuration text. HoldsKey decides
 * whether a line carries a key; FindConfDirective returns the first such line, ConfDirectiveValue
 * cuts its value and ConfDirectiveLine builds a replacement. The file-level functions read the
 * whole file, split it into lines, apply the line editor and join and replace the file only when a
 * line was found.
 */
#include "core/settings/ConfDirective.h"

#include "core/common/TextFile.h"

namespace hvx {

namespace {

// Example with key "Listen": "\tListen 80" and "Listen" match, "ListenBackLog 5" does not, since
// 'B' is no blank or tab. An empty key never matches.
bool HoldsKey(std::string_view line, std::string_view key) {
    const std::string_view body = SkipIndent(line);
    if (key.empty() || body.size() < key.size() || body.compare(0, key.size(), key) != 0)
        return false;
    if (body.size() == key.size())
        return true;
    const char next = body[key.size()];
    // A key written with its blank ("AddType application/x-httpd-php ") has its boundary.
    return key.back() == ' ' || key.back() == '\t' || next == ' ' || next == '\t';
}

} // namespace

// Linear scan; only the first match counts, so later duplicates are never seen.
long FindConfDirective(const std::vector<std::string>& lines, std::string_view key) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (HoldsKey(lines[i], key))
            return static_cast<long>(i);
    }
    return -1;
}

// Skips the key and exactly one separator: "Listen 80" with key "Listen" gives "80"; a line
// holding only the key gives an empty value.
std::string ConfDirectiveValue(std::string_view line, std::string_view key) {
    const std::string_view body = SkipIndent(line);
    if (body.size() <= key.size())
        return {};
    return std::string(body.substr(key.size() + 1));
}

// Example: key "Listen" and value "80\r\n81" give "Listen 80 81", since a run of CR and LF becomes
// one blank and a NUL becomes a blank.
std::string ConfDirectiveLine(std::string_view writeKey, std::string_view value) {
    std::string line(writeKey);
    if (writeKey.empty() || writeKey.back() != ' ')
        line += ' ';
    bool lastWasBreak = false;
    for (char c : value) {
        if (c == '\r' || c == '\n') {
            if (!lastWasBreak)
                line += ' ';
            lastWasBreak = true;
            continue;
        }
        lastWasBreak = false;
        line += c == '\0' ? ' ' : c;
    }
    return line;
}

bool SetConfDirectiveInLines(std::vector<std::string>& lines, std::string_view readKey,
                             std::string_view writeKey, std::string_view value) {
    const long at = FindConfDirective(lines, readKey);
    if (at < 0)
        return false;
    lines[static_cast<std::size_t>(at)] = ConfDirectiveLine(writeKey, value);
    return true;
}

// The error is written on success too (as None), so a caller can tell an empty value from an
// unreadable file.
std::string GetConfDirective(const std::string& path, std::string_view key, FileError* error) {
    std::string bytes;
    const FileError e = ReadSettingsFile(path, bytes);
    if (error)
        *error = e;
    if (e != FileError::None)
        return {};
    const std::vector<std::string> lines = SplitTextLines(bytes);
    const long at = FindConfDirective(lines, key);
    return at < 0 ? std::string{} : ConfDirectiveValue(lines[static_cast<std::size_t>(at)], key);
}

FileError SetConfDirective(const std::string& path, std::string_view key, std::string_view value) {
    return SetConfDirective(path, key, key, value);
}

// A missing key returns None without writing, so callers cannot tell it from a successful rewrite.
FileError SetConfDirective(const std::string& path, std::string_view readKey,
                           std::string_view writeKey, std::string_view value) {
    std::string bytes;
    if (const FileError e = ReadSettingsFile(path, bytes); e != FileError::None)
        return e;
    std::vector<std::string> lines = SplitTextLines(bytes);
    if (!SetConfDirectiveInLines(lines, readKey, writeKey, value))
        return FileError::None;
    // Reached only when a line was replaced; the file is rewritten even if the new line equals the
    // old one.
    return ReplaceSettingsFile(path, JoinTextLines(lines));
}

} // namespace hvx

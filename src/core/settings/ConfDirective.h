#pragma once

#include "core/settings/SettingsFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// The line editor of Apache's configuration files. A directive line is found by its key:
// after the line's leading tabs and blanks, the key's bytes (case-sensitive) followed by a
// blank, a tab or the end of the line. A "#" line never matches. The value is everything
// after the key and its one separator character, unchanged (quotes, inner and trailing
// blanks included).

// Index of the first line holding `key`, or -1.
long FindConfDirective(const std::vector<std::string>& lines, std::string_view key);

// The value on a line that FindConfDirective matched for `key`.
std::string ConfDirectiveValue(std::string_view line, std::string_view key);

// The line that replaces a matched one: the write key at the first column, one blank
// (none when the key already ends in one) and the value. Line breaks pasted into the value
// are flattened to blanks, so a value can never add a line of its own.
std::string ConfDirectiveLine(std::string_view writeKey, std::string_view value);

// Replaces the first line holding `readKey` by ConfDirectiveLine(writeKey, value); the
// other lines, later matches included (a DocumentRoot inside a <VirtualHost>), stay as
// they are. Returns false when no line holds the key.
bool SetConfDirectiveInLines(std::vector<std::string>& lines, std::string_view readKey,
                             std::string_view writeKey, std::string_view value);

// The value of `key` in the file at `path`; empty when the key or the file is missing
// (the reason then goes to `error` when given).
std::string GetConfDirective(const std::string& path, std::string_view key,
                             FileError* error = nullptr);

// Rewrites the first line of `key` in the file at `path`. A file that cannot be read is
// not written; a key that stands on no line leaves the file untouched.
FileError SetConfDirective(const std::string& path, std::string_view key, std::string_view value);
// The same with the line found by `readKey` and written with `writeKey` (the AddType
// directives are read without their final blank and written with it).
FileError SetConfDirective(const std::string& path, std::string_view readKey,
                           std::string_view writeKey, std::string_view value);

} // namespace hvx

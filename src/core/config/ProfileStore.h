#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// Reader and writer of INI ("profile") files such as Halvex5.ini, with the rules the
// Windows profile functions had:
//  - section and key names match case-insensitively; the first match wins;
//  - values are trimmed of blanks and tabs, and one pair of surrounding quotes
//    (double or single) is removed;
//  - a key is written in place, or appended to its section; a missing section is
//    appended at the end; a missing file is created;
//  - every other line (unknown keys, comments, blank lines) is kept byte for byte.
// Every call reads the file afresh (within a ProfileReadScope of the file, reads on its
// thread share one read of it).
// A write is one read-modify-write under the file's update lock and replaces the file
// atomically (temporary file in the same folder, then rename, permissions kept), so a crash
// leaves either the old file or the new one and concurrent writers lose no key. A file the
// write creates is readable by its owner only: it holds passwords.

// Permission bits of a profile file that a write creates.
inline constexpr int kNewProfileFileMode = 0600;

// Returns the value, or `def` when the file, section or key is missing. Like a reader
// with a buffer of `bufferSize` characters, the result holds at most bufferSize - 1 bytes.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view def,
                              const std::string& path, std::size_t bufferSize = 100);

// Writes one key. Returns false when the file cannot be read or replaced; the old file
// then stays as it was. Section and key must not be empty.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);
// The same, with the reason of a failure in `error` (read-only file, lock not had in time,
// disk full, ...).
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path, std::string& error);

// The same two rules on a file's text in memory, for callers that read once and write
// several keys with one replacement of the file. `raw` writes the value exactly as given,
// without the protective quotes above (PHP.INI wants its own quoting). Returns false, and
// leaves `text` alone, for an invalid section, key or value.
bool ApplyProfileWrite(std::string& text, std::string_view section, std::string_view key,
                       std::string_view value, bool raw = false);
// Reads a value whole (no buffer cut) from a file's text.
std::string ReadProfileStringFromText(std::string_view text, std::string_view section,
                                      std::string_view key, std::string_view def);

// A flag is on only when its value begins with an upper-case "Y".
bool IsProfileFlagOn(std::string_view value);

// Reads a flag with its default ("Y" or "N").
bool ReadProfileFlag(std::string_view section, std::string_view key, bool def,
                     const std::string& path);

} // namespace hvx

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hvx {

// Why a configuration file could not be read or replaced, for the message the user reads.
enum class FileError {
    None,
    NotFound,
    PermissionDenied,
    DiskFull,
    NotAFile, // a folder or a device where a file was expected
    TooLarge, // more than a settings page edits as text
    Other,
};

// "not found", "permission denied", "disk full"...; empty for None.
std::string_view FileErrorText(FileError error);

// Configuration files above this size are not edited (TooLarge): no real httpd.conf,
// PHP.INI or my.cnf comes near it, and reading and rewriting such a file would hold the
// sheet for seconds.
inline constexpr std::size_t kMaxSettingsFileBytes = 16u << 20;

// Reads a whole file.
FileError ReadSettingsFile(const std::string& path, std::string& bytes);

// Replaces a file through the configuration store's atomic replacement (temporary file
// and rename, permissions kept); on failure the old file stays as it was, and `reason`
// (when given) gets the replacer's own words ("<path> is read-only; it was not changed").
FileError ReplaceSettingsFile(const std::string& path, std::string_view bytes,
                              std::string* reason = nullptr);

// "<path>: permission denied": the file and the reason, for a message; `reason`, the words
// of whoever found the failure (they name the file), when there are any.
std::string FileProblem(const std::string& path, FileError error, const std::string& reason = {});

} // namespace hvx

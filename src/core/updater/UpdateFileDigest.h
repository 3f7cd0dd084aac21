#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// The line after a file's entry in the update list that pins the file down:
//   "SHA256 <64 hexadecimal digits> <size in bytes>"
// Read as an entry it has release 0, so a list parser that knows nothing of it passes it
// over as an older line.
struct UpdateFileDigest {
    static constexpr std::string_view kPrefix = "SHA256 ";

    std::string sha256; // lower case
    std::uint64_t size = 0;

    // Whether the line is meant as a digest line (begins with the prefix).
    static bool IsDigestLine(std::string_view line);
    // The digest of a well-formed line; nothing for a malformed one.
    static std::optional<UpdateFileDigest> Parse(std::string_view line);
};

} // namespace hvx

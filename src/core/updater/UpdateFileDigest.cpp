/*
 * Reads a digest line of the update list: the prefix, exactly 64 hexadecimal digits folded to
 * lower case, one space, then a decimal size with no sign or spaces. Any deviation gives nothing.
 */
#include "core/updater/UpdateFileDigest.h"

namespace hvx {

bool UpdateFileDigest::IsDigestLine(std::string_view line) {
    return line.substr(0, kPrefix.size()) == kPrefix;
}

std::optional<UpdateFileDigest> UpdateFileDigest::Parse(std::string_view line) {
    if (!IsDigestLine(line))
        return std::nullopt;
    line.remove_prefix(kPrefix.size());
    constexpr std::size_t kHexDigits = 64;
    // At least one size digit must follow the space, so the shortest accepted rest is 64 digits, a
    // space and one digit.
    if (line.size() < kHexDigits + 2 || line[kHexDigits] != ' ')
        return std::nullopt;
    UpdateFileDigest digest;
    for (char c : line.substr(0, kHexDigits)) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
        digest.sha256 += c;
    }
    const std::string_view size = line.substr(kHexDigits + 1);
    if (size.size() > 19) // more than any file could hold; also keeps the sum from overflowing
        return std::nullopt;
    for (const char c : size) {
        if (c < '0' || c > '9')
            return std::nullopt;
        digest.size = digest.size * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return digest;
}

} // namespace hvx

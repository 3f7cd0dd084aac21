#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~ (upper-case
// hex digits). Used for query values, so blanks, "&", "=" and non-ASCII bytes arrive whole.
std::string PercentEncode(std::string_view value);

// Percent-encodes a relative path piece by piece, keeping its "/" separators.
std::string PercentEncodePath(std::string_view path);

} // namespace hvx

#pragma once

#include <string_view>

namespace hvx {

// `s` without the blanks (spaces, tabs) at either end and without a carriage return at its
// end (a line of a file written with CRLF line ends).
std::string_view TrimBlanks(std::string_view s);

} // namespace hvx

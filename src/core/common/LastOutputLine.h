#pragma once

#include <string>

namespace hvx {

// The last line a program printed, without its line end or trailing blanks; empty when it
// printed nothing but blanks. The line a failed program's reason is usually in.
std::string LastOutputLine(const std::string& output);

} // namespace hvx

#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Letter case of ASCII letters only, the same under every locale: names of INI sections
// and keys, file names and program names compare this way.
char ToLowerAscii(char c);
std::string ToLowerAscii(std::string s);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace hvx

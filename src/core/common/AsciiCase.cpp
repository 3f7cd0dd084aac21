/*
 * Lowers only 'A' to 'Z', by shifting them onto 'a' to 'z'; every other byte, UTF-8 bytes
 * included, stays as it is, and EqualsNoCase compares byte by byte.
 */
#include "core/common/AsciiCase.h"

namespace hvx {

char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLowerAscii(std::string s) {
    for (char& c : s)
        c = ToLowerAscii(c);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

} // namespace hvx

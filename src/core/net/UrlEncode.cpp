/*
 * Percent-encodes text byte by byte, for query values and for paths. Both entry points share
 * AppendEncoded and differ only in whether "/" passes through unchanged.
 */
#include "core/net/UrlEncode.h"

namespace hvx {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendEncoded(std::string& out, std::string_view value, bool keepSlash) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : value) {
        // The cast to unsigned makes bytes above 0x7F index the hex table by their value, so byte
        // 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || (keepSlash && c == '/')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

} // namespace

std::string PercentEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    AppendEncoded(out, value, false);
    return out;
}

std::string PercentEncodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    AppendEncoded(out, path, true);
    return out;
}

} // namespace hvx

/*
 * Wraps a word in single quotes for /bin/sh: it's becomes 'it'\''s', and an empty word becomes ''.
 */
#include "core/common/ShellQuote.h"

namespace hvx {

std::string ShellQuote(std::string_view word) {
    std::string out = "'";
    for (const char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace hvx

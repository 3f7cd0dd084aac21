/*
 * Drops line breaks and tabs. Where text resumes after them, it inserts ": ", or a single blank
 * after a sentence end or a byte above 0x7F. Breaks at the start or the end add nothing.
 */
#include "core/common/MessageLine.h"

namespace hvx {

std::string MessageOnOneLine(std::string_view text) {
    std::string out;
    bool gap = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t') {
            gap = !out.empty();
            continue;
        }
        if (gap) {
            const char last = out.back();
            const bool sentenceEnds = last == '.' || last == ':' || last == '!' || last == '?' ||
                                      last == ')' || (last & 0x80) != 0;
            out += sentenceEnds ? " " : ": ";
            gap = false;
        }
        out += c;
    }
    return out;
}

} // namespace hvx

/*
 * Removes one pair of matching enclosing quotes; a single quote counts only with DoubleOrSingle,
 * so 'x' stays as it is with Double.
 */
#include "core/common/StripQuotes.h"

namespace hvx {

std::string_view StripQuotes(std::string_view text, QuoteMarks marks) {
    if (text.size() < 2 || text.front() != text.back())
        return text;
    const char mark = text.front();
    const bool enclosing = mark == '"' || (mark == '\'' && marks == QuoteMarks::DoubleOrSingle);
    return enclosing ? text.substr(1, text.size() - 2) : text;
}

} // namespace hvx

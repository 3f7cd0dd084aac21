#pragma once

#include <string_view>

namespace hvx {

// Which marks may enclose a value in a configuration file.
enum class QuoteMarks {
    Double,         // "..." only (Apache's directives, a command line's argument)
    DoubleOrSingle, // "..." or '...' (INI files, my.cnf, terminal settings)
};

// `text` without one pair of quote marks around it: the first and the last character are
// the same mark (of `marks`) and they are two characters. Anything else comes back as it
// is: a lone mark, marks that do not match, marks inside, blanks outside the marks. Only
// one pair goes: "\"\"x\"\"" gives "\"x\"".
std::string_view StripQuotes(std::string_view text, QuoteMarks marks);

} // namespace hvx

#pragma once

#include <string>
#include <string_view>

namespace hvx {

// `word` as one word of a /bin/sh command line, whatever it holds: in single quotes, each
// single quote of its own written as '\''.
std::string ShellQuote(std::string_view word);

} // namespace hvx

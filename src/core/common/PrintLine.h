#pragma once

#include <cstdio>
#include <string_view>

namespace hvx {

// `line` and a line end on `stream` (standard output or error), flushed at once: the
// output often goes to a file or a pipe whose reader waits for each line.
void PrintLine(std::FILE* stream, std::string_view line);

// A note of the program for its log: "Halvex5: <note>" on standard error.
void PrintNote(std::string_view note);

} // namespace hvx

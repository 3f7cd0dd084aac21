#pragma once

#include <string>

namespace hvx {

// Reads one line (without its end) from standard input. At a terminal, `prompt` is shown on
// standard error and what is typed is not echoed. False when nothing could be read.
bool ReadSecretLine(const std::string& prompt, std::string& line);

} // namespace hvx

#pragma once

#include <string>
#include <string_view>

namespace hvx {

// A message box's paragraphs on one line, for a log or the command line: "Error\n\nPort
// 80 is in use." becomes "Error: Port 80 is in use."; a paragraph that ends a sentence is
// followed by a blank instead.
std::string MessageOnOneLine(std::string_view text);

} // namespace hvx

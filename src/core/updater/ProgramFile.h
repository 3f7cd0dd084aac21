#pragma once

#include <string>

namespace hvx {

// A program named "X.exe" in a command line: "X.exe" when that file exists, else "X" in the
// same folder, else a file of either name that differs only in letter case. Without any
// match the path comes back unchanged.
std::string ResolveProgramFile(const std::string& path);

} // namespace hvx

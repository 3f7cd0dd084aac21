#pragma once

#include <string>

namespace hvx {

// Full path of the running program's own file (/proc/self/exe).
std::string ProgramPath();

// The install directory: the running program's folder with a final "/", worked out on
// the first call and kept for the life of the process.
const std::string& GetInstallDir();

} // namespace hvx

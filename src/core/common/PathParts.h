#pragma once

#include <string>

namespace hvx {

// The parts of a '/'-separated path, as text: the folder that holds it ("." for a bare
// name, "/" for an entry of the root), and its last component.
std::string ParentDir(const std::string& path);
std::string Basename(const std::string& path);

} // namespace hvx

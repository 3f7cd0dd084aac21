#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hvx {

// The updater downloads each file into a hidden partial file beside its target,
// ".NAME.hvxpart-XXXXXXXX" (eight hexadecimal digits), and renames it only when it is whole
// and checked. An updater that is killed leaves it behind; the next one removes it.

// A fresh partial-file path for `target`.
std::string PartialPathFor(const std::string& target);

// Whether a file name (no folder) has the form of a partial file of ours.
bool IsPartialFileName(std::string_view fileName);

// Removes the partial files of ours in the install directory and the folders under it
// (links to folders are not followed); returns how many went.
std::size_t RemoveStalePartialFiles(const std::string& installDir);

} // namespace hvx

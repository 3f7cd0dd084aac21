#pragma once

#include <string>

namespace hvx {

// What a downloaded file is, by its first bytes: a program (an ELF file or a "#!" script)
// is run, anything else is a document for the desktop to open.
enum class UpdateFileKind { Program, Document };

UpdateFileKind KindOfFile(const std::string& path);

} // namespace hvx

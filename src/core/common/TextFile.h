#pragma once

#include "core/common/FileReplacer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// Whole-file helpers shared by every reader and writer of the install directory's files.

// The bytes of a file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Replaces (or creates) `path` with `bytes` atomically through the file replacer in use
// (FileReplacer.h): the bytes go to a temporary file in the same folder, which is then
// renamed over the target. An existing file keeps its permission bits; a read-only one is
// not written; a symbolic link is written through to its target. A crash at any moment
// leaves the old file or the new one, never a mix; on failure the old file is untouched and
// no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);
// The same, with the reason of a failure in `error`.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string& error);
// The same, with the permissions of a file that does not exist yet.
bool ReplaceFileContents(const std::string& path, std::string_view bytes,
                         const FileReplaceOptions& options, std::string& error);

// Splits text as a reader "in text mode" does: LF or CR LF ends a line (the CR is
// dropped), line ends are not part of the lines, and a final line end does not produce
// an extra empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

// The line without its leading blanks and tabs (empty when there is nothing else).
std::string_view SkipIndent(std::string_view line);

// Joins lines as a writer "in text mode" does on this platform: every line, the last
// one included, ends with LF.
std::string JoinTextLines(const std::vector<std::string>& lines);

} // namespace hvx

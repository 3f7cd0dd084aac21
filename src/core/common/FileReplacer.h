#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hvx {

// How a file that does not exist yet is created.
struct FileReplaceOptions {
    // Permission bits of a new file, -1 for the usual default (0666 less the umask). An
    // existing file always keeps its own bits.
    int newFileMode = -1;
};

// Replaces whole files for every writer of the install directory's files (Halvex5.ini,
// httpd.conf, PHP.INI, my.cnf, ...): the new text goes to a temporary file beside the
// target, which then takes the target's place in one rename, so a crash leaves the old file
// or the new one, never a mix. The program installs the operating system's replacer at
// start (SetFileReplacer); it also locks, flushes to the disk and keeps permissions from the
// first byte. Until then a portable one without those guarantees serves.
class FileReplacer {
public:
    // Gives the new text from the current one (nothing when the file does not exist yet).
    using Change = std::function<std::string(const std::optional<std::string>& current)>;

    virtual ~FileReplacer() = default;

    // One read-modify-write of `path`: reads it, asks `change` for the new text and replaces
    // the file with it, all under an exclusive lock that other writers of the same file wait
    // for. Returns false with a readable reason in `error` when the file cannot be read,
    // locked or replaced; the old file then stays as it was.
    virtual bool Update(const std::string& path, const Change& change,
                        const FileReplaceOptions& options, std::string& error) = 0;
};

// The replacer in use (the portable one until another is set).
FileReplacer& CurrentFileReplacer();

// Makes `replacer` the one in use (null: the portable one again) and returns the previous
// one (null when that was the portable one). The caller keeps `replacer` alive while it is
// in use.
FileReplacer* SetFileReplacer(FileReplacer* replacer);

} // namespace hvx

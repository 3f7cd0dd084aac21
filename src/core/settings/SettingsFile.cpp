/*
 * Reads and replaces configuration files and turns failures into FileError kinds and messages.
 * Reading checks the status and size before loading, then maps errno from a failed read to a kind.
 * Replacing goes through ReplaceFileContents; on failure it passes the replacer's text on as the
 * reason and takes the kind only from the file system's present state. FileProblem prefers that
 * reason over the path-and-kind text.
 */
#include "core/settings/SettingsFile.h"

#include "core/common/TextFile.h"

#include <cerrno>
#include <filesystem>

namespace hvx {

namespace fs = std::filesystem;

namespace {

FileError FromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError::PermissionDenied;
    // EDQUOT is defined only on some platforms, hence the guard; every unlisted code becomes
    // Other.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FileError::DiskFull;
    case EISDIR:
        return FileError::NotAFile;
    default:
        return FileError::Other;
    }
}

} // namespace

std::string_view FileErrorText(FileError error) {
    switch (error) {
    case FileError::None:
        return {};
    case FileError::NotFound:
        return "not found";
    case FileError::PermissionDenied:
        return "permission denied";
    case FileError::DiskFull:
        return "disk full";
    case FileError::NotAFile:
        return "not a file";
    case FileError::TooLarge:
        return "too large";
    case FileError::Other:
        break;
    }
    return "cannot be read or written";
}

FileError ReadSettingsFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A status error counts as not found, whatever its cause.
    if (ec || !fs::exists(status))
        return FileError::NotFound;
    if (!fs::is_regular_file(status))
        return FileError::NotAFile;
    // The size is checked before reading, so an oversized file is not loaded; when the size cannot
    // be had, only the loaded bytes are checked.
    if (const auto size = fs::file_size(path, ec); !ec && size > kMaxSettingsFileBytes)
        return FileError::TooLarge;
    // errno is cleared so a value left by earlier calls is not taken as this read's cause; a
    // failure that leaves it at 0 is Other.
    errno = 0;
    auto read = ReadFileBytes(path);
    if (!read)
        return errno != 0 ? FromErrno(errno) : FileError::Other;
    // Checked again because the file can grow between the size check and the read.
    if (read->size() > kMaxSettingsFileBytes)
        return FileError::TooLarge;
    bytes = std::move(*read);
    return FileError::None;
}

FileError ReplaceSettingsFile(const std::string& path, std::string_view bytes,
                              std::string* reason) {
    std::string error;
    if (ReplaceFileContents(path, bytes, error))
        return FileError::None;
    // The replacer knows why (it saw the failure happen); the kind is only what can be
    // told from the file system now, never a guess from whatever errno was left behind.
    if (reason)
        *reason = error;
    std::error_code ec;
    const fs::path target(path);
    // A missing parent folder is reported as NotFound, ahead of the checks on the file itself.
    if (target.has_parent_path() && !fs::is_directory(target.parent_path(), ec))
        return FileError::NotFound;
    if (fs::exists(target, ec) && !fs::is_regular_file(target, ec))
        return FileError::NotAFile;
    return FileError::Other;
}

std::string FileProblem(const std::string& path, FileError error, const std::string& reason) {
    if (!reason.empty())
        return reason;
    return path + ": " + std::string(FileErrorText(error));
}

} // namespace hvx

#pragma once

#include "core/common/FileReplacer.h"

namespace hvx {

// The FileReplacer of the program, on POSIX file calls:
//  - each update holds an exclusive advisory lock (flock) on the lock file of the target's
//    folder (kLockFileName, mode 0600, never a link, owned by this user or the folder's
//    owner), so concurrent read-modify-writes of the same file, from any process of the
//    owner, run one after the other, and no other user can take the lock; a lock not had
//    within the wait limit fails the update
//    with that reason;
//  - under that lock, temporary files that earlier writes of the same file left behind when
//    they were killed are removed;
//  - a symbolic link is followed: its target is replaced and the link stays;
//  - a file without write permission (made read-only by its user) is not written;
//  - the temporary file is created with the permission bits (and, for root, the owner) of
//    the file it replaces, or with the requested bits for a new file, before its first byte;
//  - the temporary file is flushed to the disk (fsync) before the rename and the folder after
//    it, so a power cut leaves the old file or the new one, never an empty one.
class PosixFileReplacer : public FileReplacer {
public:
    static constexpr int kDefaultLockWaitMs = 10000;
    // For a program that writes from its user interface's thread: a longer wait would
    // freeze the interface.
    static constexpr int kInteractiveLockWaitMs = 100;
    static constexpr const char* kLockFileName = ".halvex5-write.lock";

    explicit PosixFileReplacer(int lockWaitMs = kDefaultLockWaitMs);

    bool Update(const std::string& path, const Change& change, const FileReplaceOptions& options,
                std::string& error) override;

    // The name pattern of the temporary files: "." + file name + "." + 16 hex digits + ".tmp".
    static bool IsTemporaryNameOf(const std::string& name, const std::string& fileName);

private:
    int m_lockWaitMs;
};

} // namespace hvx

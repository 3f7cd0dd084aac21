#pragma once

#include "core/common/FileReplacer.h"

namespace hvx {

// A FileReplacer on the standard library alone, for builds without an operating-system layer
// (the fuzz targets) and for programs that have not installed theirs yet: temporary file and
// rename, permissions of an existing file kept, but no lock between processes, no flush to the
// disk, and permissions set right after the temporary file is created instead of with it.
class PortableFileReplacer : public FileReplacer {
public:
    bool Update(const std::string& path, const Change& change, const FileReplaceOptions& options,
                std::string& error) override;
};

} // namespace hvx

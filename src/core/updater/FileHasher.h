#pragma once

#include <string>

namespace hvx {

// The SHA-256 of a file on disk, as 64 lower-case hexadecimal digits.
class FileHasher {
public:
    virtual ~FileHasher() = default;
    // false when the file cannot be read; `error` then holds the system's reason.
    virtual bool Sha256(const std::string& path, std::string& hex, std::string& error) const = 0;
};

} // namespace hvx

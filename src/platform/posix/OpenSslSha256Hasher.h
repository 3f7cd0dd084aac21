#pragma once

#include "core/updater/FileHasher.h"

namespace hvx {

// FileHasher on OpenSSL's libcrypto: reads the file in blocks, never whole into memory.
class OpenSslSha256Hasher : public FileHasher {
public:
    bool Sha256(const std::string& path, std::string& hex, std::string& error) const override;
};

} // namespace hvx

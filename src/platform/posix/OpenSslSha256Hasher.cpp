/*
 * Computes a file's SHA-256 as lowercase hex by streaming it through an OpenSSL digest context in
 * 64 KiB blocks. The file and the context are released by their owners on every return, and `hex`
 * is only touched once the digest has finished.
 */
#include "platform/posix/OpenSslSha256Hasher.h"

#include "platform/posix/OpenSslOwned.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace hvx {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool OpenSslSha256Hasher::Sha256(const std::string& path, std::string& hex,
                                 std::string& error) const {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    OpenSslOwned<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        error = "SHA-256 is not available";
        return false;
    }
    unsigned char block[65536];
    for (;;) {
        // A read shorter than the block means end of file or an error, and ferror tells which. An
        // empty file therefore digests zero bytes and still succeeds.
        const std::size_t n = std::fread(block, 1, sizeof block, file.get());
        if (n > 0 && EVP_DigestUpdate(ctx.get(), block, n) != 1) {
            error = "SHA-256 failed";
            return false;
        }
        if (n < sizeof block) {
            if (std::ferror(file.get())) {
                error = "cannot read " + path + ": " + std::strerror(errno);
                return false;
            }
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        error = "SHA-256 failed";
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    hex.clear();
    // Each byte becomes two digits, high nibble first: 0xA3 gives "a3", so SHA-256's 32 bytes make
    // 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return true;
}

} // namespace hvx

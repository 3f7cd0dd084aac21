#pragma once

// Update lists as the publisher makes them, signed with the tests' own Ed25519 key
// (UpdateTestKey.pem beside this file; its public half is kTestPublicKeyHex). Needs
// OpenSSL::Crypto.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace hvx::test {

inline constexpr const char* kTestPublicKeyHex =
    "e6d6460a7398a00c0ce462ca28079b0870b433d1f1f10ebfe8a06b95f78e0d5e";

inline std::string TestKeyPath() {
    return HALVEX_TEST_DATA "/support/UpdateTestKey.pem";
}

inline std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0xF];
    }
    return hex;
}

// The raw 64-byte Ed25519 signature of `message` with the key in `keyPath` (PEM).
inline std::string SignWith(const std::string& keyPath, const std::string& message) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(keyPath.c_str(), "r"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + keyPath);
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        throw std::runtime_error("cannot load the signing key " + keyPath);
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        throw std::runtime_error("signing failed");
    signature.resize(length);
    return signature;
}

inline std::string SignWithTestKey(const std::string& message) {
    return SignWith(TestKeyPath(), message);
}

// "SHA256 <hex> <size>" for a file of these contents.
inline std::string DigestLine(const std::string& contents) {
    return "SHA256 " + Sha256Hex(contents) + " " + std::to_string(contents.size());
}

// Builds files.ini line by line.
class UpdateListBuilder {
public:
    // An entry line followed by the digest line of `contents`.
    UpdateListBuilder& File(const std::string& line, const std::string& contents) {
        m_text += line + "\n" + DigestLine(contents) + "\n";
        return *this;
    }
    // A line as it stands: an older entry, an entry without a digest, a digest of one's own.
    UpdateListBuilder& Line(const std::string& line) {
        m_text += line + "\n";
        return *this;
    }
    const std::string& Text() const { return m_text; }
    std::string Signature() const { return SignWithTestKey(m_text); }

private:
    std::string m_text;
};

} // namespace hvx::test

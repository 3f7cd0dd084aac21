/*
 * Checks Ed25519 signatures with OpenSSL. The constructor decodes the hexadecimal key once. Each
 * Verify loads that key as a raw public key, runs one EVP_DigestVerify over the whole message, and
 * turns every failure into a reason string. The OpenSSL error queue is cleared whenever it is read
 * and after the verify call, so no error is left behind for later OpenSSL users in the process.
 */
#include "platform/posix/OpenSslEd25519Verifier.h"

#include "platform/posix/OpenSslOwned.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace hvx {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Gives an empty result on odd length or on any non-hexadecimal digit. Case does not matter, so
// 'Ab' gives the byte 171.
std::string FromHex(const std::string& hex) {
    std::string out;
    if (hex.size() % 2 != 0)
        return {};
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexValue(hex[i]);
        const int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Takes the earliest queued OpenSSL error and discards the rest. With nothing queued, the fallback
// text is used.
std::string OpenSslReason(const char* fallback) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return fallback;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

OpenSslEd25519Verifier::OpenSslEd25519Verifier(std::string publicKeyHex)
    : m_strKey(FromHex(publicKeyHex)) {
    // A decoded key of the wrong length is dropped too, so 62 or 66 digits count as malformed just
    // like bad digits.
    if (m_strKey.size() != kKeyBytes)
        m_strKey.clear();
}

bool OpenSslEd25519Verifier::Verify(std::string_view message, std::string_view signature,
                                    std::string& reason) const {
    if (m_strKey.empty()) {
        reason = "the built-in public key is not a valid Ed25519 key";
        return false;
    }
    if (signature.size() != kSignatureBytes) {
        reason = "the signature has " + std::to_string(signature.size()) + " bytes instead of " +
                 std::to_string(kSignatureBytes);
        return false;
    }
    OpenSslOwned<EVP_PKEY, EVP_PKEY_free> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(m_strKey.data()),
        m_strKey.size()));
    if (!key) {
        reason = OpenSslReason("the public key cannot be loaded");
        return false;
    }
    OpenSslOwned<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
    // Ed25519 hashes internally, hence the null digest here and the one-shot verify call below.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        reason = OpenSslReason("the signature check cannot start");
        return false;
    }
    const int ok = EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
        reinterpret_cast<const unsigned char*>(message.data()), message.size());
    ERR_clear_error();
    // Anything but 1 is a failure, covering both a mismatch (0) and an internal error (negative).
    if (ok != 1) {
        reason = "the signature does not match the publisher's key";
        return false;
    }
    return true;
}

} // namespace hvx

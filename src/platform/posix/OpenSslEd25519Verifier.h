#pragma once

#include "core/updater/SignatureVerifier.h"

#include <string>

namespace hvx {

// SignatureVerifier for Ed25519 through OpenSSL's libcrypto. The trusted key is given as its
// 32 raw bytes in hexadecimal (64 digits); a malformed key makes every check fail with the
// reason, so a build with a broken key refuses updates instead of taking them unchecked.
class OpenSslEd25519Verifier : public SignatureVerifier {
public:
    static constexpr std::size_t kKeyBytes = 32;
    static constexpr std::size_t kSignatureBytes = 64;

    explicit OpenSslEd25519Verifier(std::string publicKeyHex);

    bool Verify(std::string_view message, std::string_view signature,
                std::string& reason) const override;

private:
    std::string m_strKey; // raw bytes; empty when the hexadecimal text was malformed
};

} // namespace hvx

#pragma once

#include <string>
#include <string_view>

namespace hvx {

// Checks the publisher's detached signature of the update list. The implementation holds the
// one public key it trusts; the updater program builds it with the key compiled in, tests
// with a key of their own.
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;
    // true when `signature` is the trusted key's signature of exactly `message`. On false,
    // `reason` says why in a few words (for example "the signature does not match").
    virtual bool Verify(std::string_view message, std::string_view signature,
                        std::string& reason) const = 0;
};

} // namespace hvx

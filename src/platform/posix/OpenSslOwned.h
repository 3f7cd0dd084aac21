#pragma once

#include <memory>

namespace hvx {

// An OpenSSL object freed by its own free function when its owner goes:
//   OpenSslOwned<EVP_PKEY, EVP_PKEY_free> key(EVP_PKEY_new());
template <auto Free> struct OpenSslFree {
    template <class T> void operator()(T* object) const { Free(object); }
};
template <class T, auto Free> using OpenSslOwned = std::unique_ptr<T, OpenSslFree<Free>>;

} // namespace hvx

#pragma once
// The crypto library records what went wrong on a queue of the calling
// thread, and its TLS half takes an error left there as the failure of the
// next TLS read or write on that thread: in a server, often another
// client's connection. Every function of ours that calls the library holds
// a `CryptoErrorScope` for the length of those calls, so the queue is empty
// again when it returns, whatever it returns.
//
//     bool verify(...) {
//         kit::CryptoErrorScope clean;
//         ... EVP_DigestVerify(...) ...
//     }
//
// Hot paths that call it for every frame clear the queue on their failure
// branches only, with `clearCryptoErrors()`.

#include <openssl/err.h>

namespace kit {

inline void clearCryptoErrors() { ERR_clear_error(); }

class CryptoErrorScope {
public:
    CryptoErrorScope() = default;
    ~CryptoErrorScope() { clearCryptoErrors(); }
    CryptoErrorScope(const CryptoErrorScope&) = delete;
    CryptoErrorScope& operator=(const CryptoErrorScope&) = delete;
};

} // namespace kit

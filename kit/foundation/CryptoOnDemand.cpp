// The crypto library's functions that the app calls, loaded when the first
// of them is called instead of when the app starts: nothing before the first
// frame signs, verifies or decrypts, and mapping the library (with all its
// symbols bound at load) took start-up time and memory. Each function here
// has the library's own name and signature (the compiler checks them against
// its headers) and calls the library's function, found once. Code that calls
// one not listed here fails to link: add it here.
//
// Only the app's own calls come here: the executable does not export these
// names, so the library and Qt's TLS back-end keep calling their own.

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/sha.h>
#include <openssl/stack.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "CryptoLibraries.h"

#include <QtGlobal>
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define KIT_CRYPTO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_CRYPTO_UNDER_ASAN 1
#endif
#endif

namespace {

#define KIT_CRYPTO_STRINGIFY2(x) #x
#define KIT_CRYPTO_STRINGIFY(x) KIT_CRYPTO_STRINGIFY2(x)

// The libraries the headers belong to, by their names in the loader's
// search path (Qt's TLS back-end loads the same two by these names).
constexpr const char* kLibrary = "libcrypto.so." KIT_CRYPTO_STRINGIFY(OPENSSL_SHLIB_VERSION);
constexpr const char* kTlsLibrary = "libssl.so." KIT_CRYPTO_STRINGIFY(OPENSSL_SHLIB_VERSION);

// Both libraries bind all their symbols as they load, some four thousand
// lookups, each of which walks every library of the app's global scope
// (about sixty) before it reaches the library itself. Bound deep (their own
// dependencies first), each lookup ends there. Where a symbol resolves does
// not change: nothing in the app defines their names or the C library's.
// AddressSanitizer, which must see every allocation, does not allow deep
// binding.
#ifdef KIT_CRYPTO_UNDER_ASAN
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

void* library() {
    static void* const handle = [] {
        void* h = dlopen(kLibrary, kLoadFlags);
        if (!h) qFatal("cannot load %s: %s", kLibrary, dlerror());
        return h;
    }();
    return handle;
}

void* function(const char* name) {
    void* fn = dlsym(library(), name);
    if (!fn) qFatal("%s has no %s", kLibrary, name);
    return fn;
}

} // namespace

#define KIT_CRYPTO_FORWARD(ret, name, params, args)                                    \
    extern "C" ret name params {                                                       \
        using Fn = ret(*) params;                                                      \
        static const Fn real = reinterpret_cast<Fn>(function(#name));                  \
        return real args;                                                              \
    }

// Keys, digests, signatures, ciphers.
KIT_CRYPTO_FORWARD(BIO*, BIO_new_mem_buf, (const void* buf, int len), (buf, len))
KIT_CRYPTO_FORWARD(int, BIO_free, (BIO* a), (a))
KIT_CRYPTO_FORWARD(EVP_PKEY*, PEM_read_bio_PUBKEY, (BIO* out, EVP_PKEY** x, pem_password_cb* cb, void* u),
                   (out, x, cb, u))
KIT_CRYPTO_FORWARD(EVP_PKEY*, PEM_read_bio_PrivateKey, (BIO* out, EVP_PKEY** x, pem_password_cb* cb, void* u),
                   (out, x, cb, u))
KIT_CRYPTO_FORWARD(EVP_PKEY*, d2i_PUBKEY, (EVP_PKEY** a, const unsigned char** in, long len), (a, in, len))
KIT_CRYPTO_FORWARD(EVP_PKEY*, d2i_PublicKey, (int type, EVP_PKEY** a, const unsigned char** pp, long length),
                   (type, a, pp, length))
KIT_CRYPTO_FORWARD(int, ASN1_get_object, (const unsigned char** pp, long* plength, int* ptag, int* pclass, long omax),
                   (pp, plength, ptag, pclass, omax))
KIT_CRYPTO_FORWARD(void, EVP_PKEY_free, (EVP_PKEY* pkey), (pkey))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_get_base_id, (const EVP_PKEY* pkey), (pkey))
KIT_CRYPTO_FORWARD(EVP_PKEY_CTX*, EVP_PKEY_CTX_new, (EVP_PKEY* pkey, ENGINE* e), (pkey, e))
KIT_CRYPTO_FORWARD(void, EVP_PKEY_CTX_free, (EVP_PKEY_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_CTX_set_rsa_padding, (EVP_PKEY_CTX* ctx, int pad_mode), (ctx, pad_mode))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_CTX_set_signature_md, (EVP_PKEY_CTX* ctx, const EVP_MD* md), (ctx, md))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_private_check, (EVP_PKEY_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_encrypt_init, (EVP_PKEY_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_encrypt,
                   (EVP_PKEY_CTX* ctx, unsigned char* out, size_t* outlen, const unsigned char* in, size_t inlen),
                   (ctx, out, outlen, in, inlen))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_sign_init, (EVP_PKEY_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_sign,
                   (EVP_PKEY_CTX* ctx, unsigned char* sig, size_t* siglen, const unsigned char* tbs, size_t tbslen),
                   (ctx, sig, siglen, tbs, tbslen))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_verify_init, (EVP_PKEY_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, EVP_PKEY_verify,
                   (EVP_PKEY_CTX* ctx, const unsigned char* sig, size_t siglen, const unsigned char* tbs, size_t tbslen),
                   (ctx, sig, siglen, tbs, tbslen))
KIT_CRYPTO_FORWARD(EVP_MD_CTX*, EVP_MD_CTX_new, (void), ())
KIT_CRYPTO_FORWARD(void, EVP_MD_CTX_free, (EVP_MD_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, EVP_DigestSignInit,
                   (EVP_MD_CTX* ctx, EVP_PKEY_CTX** pctx, const EVP_MD* type, ENGINE* e, EVP_PKEY* pkey),
                   (ctx, pctx, type, e, pkey))
KIT_CRYPTO_FORWARD(int, EVP_DigestSign,
                   (EVP_MD_CTX* ctx, unsigned char* sigret, size_t* siglen, const unsigned char* tbs, size_t tbslen),
                   (ctx, sigret, siglen, tbs, tbslen))
KIT_CRYPTO_FORWARD(int, EVP_DigestVerifyInit,
                   (EVP_MD_CTX* ctx, EVP_PKEY_CTX** pctx, const EVP_MD* type, ENGINE* e, EVP_PKEY* pkey),
                   (ctx, pctx, type, e, pkey))
KIT_CRYPTO_FORWARD(int, EVP_DigestVerify,
                   (EVP_MD_CTX* ctx, const unsigned char* sigret, size_t siglen, const unsigned char* tbs, size_t tbslen),
                   (ctx, sigret, siglen, tbs, tbslen))
KIT_CRYPTO_FORWARD(const EVP_MD*, EVP_sha1, (void), ())
KIT_CRYPTO_FORWARD(unsigned char*, SHA1, (const unsigned char* d, size_t n, unsigned char* md), (d, n, md))
KIT_CRYPTO_FORWARD(const EVP_CIPHER*, EVP_aes_256_ecb, (void), ())
KIT_CRYPTO_FORWARD(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), ())
KIT_CRYPTO_FORWARD(void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX* c), (c))
KIT_CRYPTO_FORWARD(int, EVP_CIPHER_CTX_set_padding, (EVP_CIPHER_CTX* c, int pad), (c, pad))
KIT_CRYPTO_FORWARD(int, EVP_CipherInit_ex,
                   (EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                    const unsigned char* iv, int enc),
                   (ctx, cipher, impl, key, iv, enc))
KIT_CRYPTO_FORWARD(int, EVP_CipherUpdate,
                   (EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                   (ctx, out, outl, in, inl))
KIT_CRYPTO_FORWARD(int, EVP_DecryptUpdate,
                   (EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                   (ctx, out, outl, in, inl))
KIT_CRYPTO_FORWARD(int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX* ctx, unsigned char* outm, int* outl), (ctx, outm, outl))
KIT_CRYPTO_FORWARD(int, EVP_EncodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n))
KIT_CRYPTO_FORWARD(int, EVP_DecodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n))

// The calling thread's error queue (CryptoErrors.h).
KIT_CRYPTO_FORWARD(void, ERR_clear_error, (void), ())

// Certificates and their verification.
KIT_CRYPTO_FORWARD(X509*, d2i_X509, (X509** a, const unsigned char** in, long len), (a, in, len))
KIT_CRYPTO_FORWARD(void, X509_free, (X509* a), (a))
KIT_CRYPTO_FORWARD(X509_STORE*, X509_STORE_new, (void), ())
KIT_CRYPTO_FORWARD(void, X509_STORE_free, (X509_STORE* v), (v))
KIT_CRYPTO_FORWARD(int, X509_STORE_add_cert, (X509_STORE* ctx, X509* x), (ctx, x))
KIT_CRYPTO_FORWARD(X509_LOOKUP*, X509_STORE_add_lookup, (X509_STORE* v, X509_LOOKUP_METHOD* m), (v, m))
KIT_CRYPTO_FORWARD(X509_LOOKUP_METHOD*, X509_LOOKUP_hash_dir, (void), ())
KIT_CRYPTO_FORWARD(int, X509_LOOKUP_ctrl, (X509_LOOKUP* ctx, int cmd, const char* argc, long argl, char** ret),
                   (ctx, cmd, argc, argl, ret))
KIT_CRYPTO_FORWARD(X509_STORE_CTX*, X509_STORE_CTX_new, (void), ())
KIT_CRYPTO_FORWARD(void, X509_STORE_CTX_free, (X509_STORE_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, X509_STORE_CTX_init,
                   (X509_STORE_CTX* ctx, X509_STORE* trust_store, X509* target, STACK_OF(X509) * untrusted),
                   (ctx, trust_store, target, untrusted))
KIT_CRYPTO_FORWARD(X509_VERIFY_PARAM*, X509_STORE_CTX_get0_param, (const X509_STORE_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(int, X509_STORE_CTX_set_purpose, (X509_STORE_CTX* ctx, int purpose), (ctx, purpose))
KIT_CRYPTO_FORWARD(int, X509_VERIFY_PARAM_set1_host, (X509_VERIFY_PARAM* param, const char* name, size_t namelen),
                   (param, name, namelen))
KIT_CRYPTO_FORWARD(int, X509_VERIFY_PARAM_set1_ip_asc, (X509_VERIFY_PARAM* param, const char* ipasc), (param, ipasc))
KIT_CRYPTO_FORWARD(int, X509_verify_cert, (X509_STORE_CTX* ctx), (ctx))
KIT_CRYPTO_FORWARD(OPENSSL_STACK*, OPENSSL_sk_new_null, (void), ())
KIT_CRYPTO_FORWARD(int, OPENSSL_sk_push, (OPENSSL_STACK* st, const void* data), (st, data))
KIT_CRYPTO_FORWARD(void, OPENSSL_sk_pop_free, (OPENSSL_STACK* st, void (*func)(void*)), (st, func))

void kit::crypto::loadLibraries() {
    library();
    static void* const tls = dlopen(kTlsLibrary, kLoadFlags);
    (void)tls;   // Qt's TLS back-end reports a library it cannot load
}

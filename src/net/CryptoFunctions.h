#pragma once
// Plain helpers over libcrypto behind the "sign" header, the password
// encryption and the wallet result check: RSA public encryption from a PEM
// text, SHA-1 signatures with keys kept in PEM files, and OpenSSL's Base64
// block codec. They keep no state and may be called from any thread.

#include <QByteArray>
#include <QString>

namespace net {

// RSA public encryption (PKCS#1 v1.5) of the text's UTF-8 bytes (up to the
// first NUL) with the key of `pem`; the Base64 ciphertext, or a null text
// when the key cannot be read or the text is too long for it.
bool encrypt_text_with_public_pem(const QString& text, const QString& pem, QString* cipherBase64);

// RSA public encryption (PKCS#1 v1.5) of `length` bytes into `out`, which
// must hold at least the key size. Answers the ciphertext length, or -1 on
// failure.
int encrypt_with_public_pem(const unsigned char* data, int length, unsigned char* out,
                            int outCapacity, const QString& pem);

// Standard padded Base64 on one line.
QString data_to_base64_text(const QByteArray& data);
// Decodes standard Base64; a null QByteArray when the text is not Base64.
QByteArray base64_text_to_data(const QString& text);

// Checks an RSA PKCS#1 v1.5 SHA-1 signature (Base64) of the text's UTF-8
// bytes with the public key in the PEM file at `keyPath`.
bool verify_text_signature(const QString& text, const QString& signatureBase64, const QString& keyPath);
bool verify_sha1_with_key_file(const unsigned char* message, int messageLength,
                               const unsigned char* signature, int signatureLength,
                               const QString& keyPath);
// Signs with the private key in the PEM file at `keyPath` (no pass phrase).
// The application ships no private key: only tests and the sandbox sign.
bool sign_sha1_with_key_file(const unsigned char* message, int messageLength,
                             unsigned char* signature, int signatureCapacity, int* signatureLength,
                             const QString& keyPath);

} // namespace net

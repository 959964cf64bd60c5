#pragma once
// RSA PKCS#1 v1.5 signatures over SHA-1, as payment providers use them:
// signing with a private key kept in a PEM file, checking with a public key
// given as Base64 SubjectPublicKeyInfo on one line. Stateless; any thread.

#include <QByteArray>
#include <QString>

namespace kit {

// The Base64 signature of `message`; empty when the key cannot be read.
QString rsaSha1Sign(const QByteArray& message, const QString& privateKeyPemPath);
// Whether `signatureBase64` is a valid signature of `message`; false for a
// missing or unreadable key or a signature that is not Base64.
bool rsaSha1Verify(const QByteArray& message, const QString& signatureBase64, const QString& publicKeyBase64);

} // namespace kit

#pragma once
// The back-end key pair made for the tests: the public half goes into the
// app's settings, the private half decrypts what the app encrypted.

#include <QByteArray>
#include <QString>

namespace coretest {

QString certsDir();
QString certPath(const QString& name);
// The public key in the stored form: four lines joined by carriage returns.
QString backendPublicKeyStored();
// Installs the public key as the app's "backendPublicKey" setting.
void installBackendKey();
// RSA PKCS#1 v1.5 decryption with backend_private.pem; null on failure.
QByteArray decryptWithBackendKey(const QByteArray& cipher);

} // namespace coretest

namespace coretest {

// The digest a "sign" header carries (decrypted with the back-end key), or
// a null text when it does not decrypt.
QString signedDigest(const QString& signHeader);

} // namespace coretest

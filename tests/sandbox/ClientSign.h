#pragma once
// The client's half of the "sign" header, written here from OpenSSL so the
// tests do not lean on the app's own signing code: lower-case MD5 hex of
// the sign text, RSA PKCS#1 v1.5 with the back-end's public key, Base64.

#include "sandbox/HttpRequest.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace sandbox::testsupport {

// The public key from $TEST_CERTS_DIR/backend_public.b64.
QByteArray clientSign(const QByteArray& signText);
// RSA encryption of any short text (passwords) with the same key.
QByteArray encryptForBackend(const QByteArray& plain);
QString certsDir();
// A POST to the HTTPS port as the main clients send it, signed over
// body + "_" + token; the token goes in "authentication" when given.
HttpRequest signedPost(const QString& path, const QByteArray& body, const QByteArray& token = {});
// A GET of the HTTPS port, with `token` in "authentication" when given.
HttpRequest getRequest(const QString& path, const QByteArray& token = {});
// A payment provider's notice as the stand-ins send it: the fields with
// "sign_type" "RSA" and "sign", the wallet key's signature of the sorted
// "key=value" pairs joined by "&"; the JSON body.
QByteArray providerNotice(const QMap<QString, QString>& fields);

} // namespace sandbox::testsupport

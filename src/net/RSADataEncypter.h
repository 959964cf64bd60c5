#pragma once
// Encryption with the back-end's public key: the "sign" header of every
// request and the passwords of the account screens.

#include <QByteArray>
#include <QString>

namespace net {

class RSADataEncypter {
public:
    explicit RSADataEncypter(const QString& publicKey) : m_publicKey(publicKey) {}

    // RSA (PKCS#1 v1.5) of the text's UTF-8 bytes with the back-end key,
    // as Base64; a null text when anything fails.
    static QString encryptString(const QString& text);
    // PEM armour of a Base64 key text (line breaks in it are ignored).
    static QString formatPublicKey(const QString& base64Key);
    // The back-end key from the settings ("backendPublicKey").
    static QString backendPublicKey();
    // Letters and digits stay, every other byte becomes "%XX".
    static QString urlEncodedString(const QByteArray& data);

    QString algorithmName() const { return QStringLiteral("RSA"); }
    QString publicKey() const { return m_publicKey; }

private:
    QString m_publicKey;
};

} // namespace net

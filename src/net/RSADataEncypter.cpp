/*
 * Encrypts text with the public key from the settings. encryptString reads the key, has
 * formatPublicKey wrap it as PEM, and passes text and PEM to the cipher function. urlEncodedString
 * stands apart and takes any bytes.
 */
#include "RSADataEncypter.h"

#include "CryptoFunctions.h"

#include "kit/foundation/Bundle.h"

namespace net {

QString RSADataEncypter::backendPublicKey() {
    return kit::Settings::string(QStringLiteral("backendPublicKey"));
}

QString RSADataEncypter::encryptString(const QString& text) {
    const QString key = backendPublicKey();
    if (key.isEmpty()) return QString();
    // The armour is made once per key text (the key itself is read once).
    thread_local QString armouredFor;
    thread_local QString armoured;
    // Each thread has its own copy, so no lock is needed; a changed key text rebuilds it.
    if (armoured.isNull() || armouredFor != key) {
        armoured = formatPublicKey(key);
        armouredFor = key;
    }
    QString cipher;
    if (!encrypt_text_with_public_pem(text, armoured, &cipher)) return QString();
    return cipher;
}

QString RSADataEncypter::formatPublicKey(const QString& base64Key) {
    QString pem = QStringLiteral("-----BEGIN PUBLIC KEY-----\n");
    int appended = 0;
    for (QChar c : base64Key) {
        if (c == u'\r' || c == u'\n') continue;
        pem += c;
        // Skipped line breaks are not counted: 100 key characters give lines of 76 and 24.
        if (++appended % 76 == 0) pem += u'\n';
    }
    pem += QStringLiteral("\n-----END PUBLIC KEY-----\n");
    return pem;
}

QString RSADataEncypter::urlEncodedString(const QByteArray& data) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (char ch : data) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += QLatin1Char(ch);
        } else {
            // Unlike in Encoding::URLEncodedString, "-", ".", "_" and "~" are escaped here too;
            // "+" becomes "%2B".
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

} // namespace net

/*
 * Text is handled as its UTF-8 bytes, so a character outside ASCII takes several percent escapes.
 * The encoder and decoder go byte by byte; the decoder checks UTF-8 only once all bytes are
 * rebuilt, because one character may span escapes. MD5 stands apart from them.
 */
#include "Encoding.h"

#include <QCryptographicHash>
#include <QStringDecoder>

namespace net {

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '-' || c == '.' || c == '_' || c == '~';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

QString Encoding::MD5(const QString& text) {
    QByteArray bytes = text.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString Encoding::URLEncodedString(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        if (isUnreserved(c)) {
            out += QLatin1Char(c);
        } else {
            const auto b = static_cast<unsigned char>(c);
            // The high four bits come first: "é" is the bytes C3 A9 and becomes "%C3%A9".
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString Encoding::URLDecodedString(const QString& text) {
    const QByteArray in = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A "%" without two hex digits after it stays as text, as in "100%". Output is not read
        // again, so "%2541" gives "%41".
        if (in[i] == '%' && i + 2 < in.size() + 0 && hexDigit(in[i + 1]) >= 0 && hexDigit(in[i + 2]) >= 0) {
            bytes += char(hexDigit(in[i + 1]) * 16 + hexDigit(in[i + 2]));
            i += 2;
        } else {
            bytes += in[i];
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError()) return QString();
    // Null is kept for invalid UTF-8, so empty input must give an empty text.
    if (out.isNull()) out = QStringLiteral("");
    return out;
}

} // namespace net

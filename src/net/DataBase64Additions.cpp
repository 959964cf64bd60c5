/*
 * Both directions work on groups of four six-bit values, which make three bytes. The decoder
 * collects values in a group and writes it when it is full or when padding ends the text. The
 * encoder walks the buffer three bytes at a time and counts the characters on the current line.
 */
#include "DataBase64Additions.h"

#include "Base64.h"

namespace net {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetValue(unsigned char c) { return Base64::alphabetValue(c); }

} // namespace

QByteArray DataBase64Additions::dataWithBase64EncodedString(const QString& text) {
    QByteArray out;
    if (text.isNull()) return out;
    const QByteArray in = text.toLatin1();
    int group[4] = {0, 0, 0, 0};
    int count = 0;
    auto appendBytes = [&](int bytes) {
        const quint32 v = (quint32(group[0]) << 18) | (quint32(group[1]) << 12)
                        | (quint32(group[2]) << 6) | quint32(group[3]);
        if (bytes >= 1) out += char((v >> 16) & 0xFF);
        if (bytes >= 2) out += char((v >> 8) & 0xFF);
        if (bytes >= 3) out += char(v & 0xFF);
    };
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        // Unused places are zeroed first, since the group still holds values of the one before.
        // "TQ==" stops with 19 and 16 collected and gives the single byte 77.
        if (c == '=') {
            // A group cut short by the padding.
            if (count == 1 || count == 2) { for (int i = count; i < 4; ++i) group[i] = 0; appendBytes(1); }
            else if (count == 3) { group[3] = 0; appendBytes(2); }
            return out;
        }
        const int v = alphabetValue(c);
        if (v < 0) continue;
        group[count++] = v;
        if (count == 4) { appendBytes(3); count = 0; }
    }
    // Without a "=" only full groups have been written.
    return out;
}

QString DataBase64Additions::base64EncodingWithLineLength(const QByteArray& data, unsigned lineLength) {
    QString out = QStringLiteral("");   // no data: the empty text, never a null one
    unsigned onLine = 0;
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const qsizetype left = data.size() - i;
        // The unsigned cast keeps a byte above 127 from spreading its sign bit over v.
        quint32 v = quint32(static_cast<unsigned char>(data[i])) << 16;
        if (left > 1) v |= quint32(static_cast<unsigned char>(data[i + 1])) << 8;
        if (left > 2) v |= quint32(static_cast<unsigned char>(data[i + 2]));
        out += QLatin1Char(kAlphabet[(v >> 18) & 63]);
        out += QLatin1Char(kAlphabet[(v >> 12) & 63]);
        out += left > 1 ? QLatin1Char(kAlphabet[(v >> 6) & 63]) : QLatin1Char('=');
        out += left > 2 ? QLatin1Char(kAlphabet[v & 63]) : QLatin1Char('=');
        onLine += 4;
        // Lines break between groups only: a length of 10 gives lines of 12 characters.
        if (lineLength > 0 && onLine >= lineLength) {
            out += QLatin1Char('\n');
            onLine = 0;
        }
    }
    return out;
}

} // namespace net

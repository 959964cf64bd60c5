#include "Base64.h"

namespace net {

int Base64::alphabetValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

QByteArray Base64::decodeString(const QString& text) {
    const QByteArray in = text.toUtf8();
    // First pass: validate and collect the Base64 characters.
    QByteArray chars;
    chars.reserve(in.size());
    int padding = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') { ++i; continue; }
        if (c == '\n') continue;
        if (c == '=') {
            if (++padding > 2) return {};
            chars += char(c);
            continue;
        }
        if (alphabetValue(c) < 0 || padding > 0) return {};
        chars += char(c);
    }
    // Whole groups of four only: padding may not be left out.
    if (chars.isEmpty() || chars.size() % 4 != 0) return {};
    // Second pass: six bits a character, a byte whenever eight are ready.
    QByteArray out;
    out.reserve((6 * chars.size() + 7) / 8);
    quint32 bits = 0;
    int bitCount = 0;
    for (char ch : chars) {
        if (ch == '=') break;
        bits = (bits << 6) | quint32(alphabetValue(static_cast<unsigned char>(ch)));
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += char((bits >> bitCount) & 0xFF);
        }
    }
    return out;
}

} // namespace net

#pragma once
// Strict Base64 decoder: refuses any text that is not clean, padded Base64
// (line feeds and CR-LF pairs excepted).

#include <QByteArray>
#include <QString>

namespace net {

class Base64 {
public:
    // The decoded bytes; empty for an invalid or empty text.
    static QByteArray decodeString(const QString& text);
    // The value of one character of the standard alphabet, -1 for others.
    static int alphabetValue(unsigned char c);
};

} // namespace net

#pragma once
// Text encodings the requests need: the MD5 digest of a text and the
// percent forms used in addresses.

#include <QString>

namespace net {

class Encoding {
public:
    // MD5 of the UTF-8 bytes (up to the first NUL) as 32 upper-case hex digits.
    static QString MD5(const QString& text);
    // Percent-encodes the UTF-8 bytes: letters, digits and "-._~" stay, every
    // other byte becomes "%XX" (upper-case hex).
    static QString URLEncodedString(const QString& text);
    // Replaces every percent escape by its byte and reads the bytes as UTF-8;
    // a null text when they are not valid UTF-8. "+" stays "+".
    static QString URLDecodedString(const QString& text);
};

} // namespace net

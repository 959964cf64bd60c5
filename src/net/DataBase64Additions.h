#pragma once
// Lenient Base64 for byte buffers: decoding skips whatever is not Base64 and
// stops at the first "="; encoding can break lines.

#include <QByteArray>
#include <QString>

namespace net {

class DataBase64Additions {
public:
    static QByteArray dataWithBase64EncodedString(const QString& text);
    static QByteArray initWithBase64EncodedString(const QString& text) { return dataWithBase64EncodedString(text); }
    // Padded Base64; with a line length above 0, a line feed after each group
    // of four that brings the line to that length or beyond. No data gives
    // the empty text (never a null one), as data_to_base64_text does.
    static QString base64EncodingWithLineLength(const QByteArray& data, unsigned lineLength);
    static QString base64Encoding(const QByteArray& data) { return base64EncodingWithLineLength(data, 0); }
};

} // namespace net

#pragma once
// JSON with the platform's reading: numbers, texts, booleans and null kept
// apart, integers exact to 64 bits, any value accepted at the top level.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace kit::json {

struct ParseError {
    QString message;
    qsizetype offset = 0;
};

// Parses UTF-8 JSON text. Integers without fraction or exponent become
// qint64 (or quint64 above its range); others double. Objects are
// QVariantMap, arrays QVariantList, null is kit::null().
std::optional<QVariant> parse(const QByteArray& utf8, ParseError* error = nullptr);

// Compact text (no blanks). Texts escaped as JSON needs ("/" is not escaped);
// non-ASCII text kept as UTF-8, a surrogate without its partner written as
// its \u escape. Objects and arrays of kit::Object are not serialisable and
// are written as null. A value nested deeper than parse() takes (512 levels
// below the top) gives a null QByteArray.
QByteArray serialize(const QVariant& value);

} // namespace kit::json

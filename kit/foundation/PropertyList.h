#pragma once
// Property lists (XML and binary forms) read into and written from QVariant.
//
// Types: dictionary <-> QVariantMap, array <-> QVariantList, string <->
// QString, integer <-> qint64 (quint64 for values above qint64's range, up
// to 2^64 - 1), real <-> double, boolean <-> bool, data <-> QByteArray,
// date <-> QDateTime (UTC, whole milliseconds).
//
// Reading gives nothing for the whole list when any part is broken: a value
// that cannot be read (an integer beyond 64 bits, a date or data that does
// not parse), nesting deeper than 256 levels, or a binary object that holds
// itself. Objects a binary list shares are read once.
//
// Dates: the binary form keeps them to the millisecond over QDateTime's
// range; the XML form holds whole seconds (a fraction is dropped, not
// rounded up) of years 1 to 9999, and writing a date outside those years
// gives a null QByteArray, as does a text holding a character XML cannot
// carry (control characters other than tab, line feed and carriage return;
// a surrogate without its partner).
//
// Writing accepts the types above, plus other integer types, float,
// QStringList, QVariantHash and QDate (midnight UTC). Anything else (an
// invalid or null QVariant, objects, blocks), or nesting deeper than 256
// levels, cannot be written: the write gives a null QByteArray.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace kit {

class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Reads either form; nothing for empty, broken or foreign bytes.
    static std::optional<QVariant> fromData(const QByteArray& bytes);
    // Reads a file; nothing when it is missing, unreadable or broken.
    static std::optional<QVariant> fromFile(const QString& path);

    // Serialises `value`; a null QByteArray when a value cannot be written.
    static QByteArray toData(const QVariant& value, Format format = Format::Xml);

    // Whether `value` (and everything inside it) can be written.
    static bool isPropertyListValue(const QVariant& value);
};

} // namespace kit

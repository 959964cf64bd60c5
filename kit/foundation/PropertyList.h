#pragma once
// Property lists (XML and binary forms) read into and written from QVariant,
// through libplist.
//
// Types: dictionary <-> QVariantMap, array <-> QVariantList, string <->
// QString, integer <-> qint64, real <-> double, boolean <-> bool, data <->
// QByteArray, date <-> QDateTime (UTC, whole microseconds).
//
// Writing accepts the types above, plus other integer types, float,
// QStringList, QVariantHash and QDate (midnight UTC). Anything else (an
// invalid or null QVariant, objects, blocks) cannot be written: the write
// gives a null QByteArray.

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

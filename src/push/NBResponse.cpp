/*
 * Fills a model from an answer dictionary: parseWithDictKeys walks the map and calls the virtual
 * setValueForKey for each entry that is not null, so a subclass sees a key first and passes on
 * what it does not know.
 */
#include "NBResponse.h"

#include "kit/foundation/Json.h"

void NBResponse::parseWithDictKeys(const QVariant& dict) {
    if (!kit::isMap(dict)) return;
    const QVariantMap map = dict.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A skipped null leaves the field as it was, so filling a model twice does not clear
        // earlier values.
        if (kit::isNull(it.value())) continue;
        const QString field = it.key() == QLatin1String("id") ? QStringLiteral("recordId") : it.key();
        setValueForKey(field, it.value());
    }
}

bool NBResponse::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("f")) f = kit::boolValue(value);
    else if (key == QLatin1String("t")) t = textOf(value);
    else if (key == QLatin1String("msg")) msg = textOf(value);
    else if (key == QLatin1String("errorMsg")) errorMsg = textOf(value);
    else return false;
    return true;
}

QString NBResponse::textOf(const QVariant& value) { return kit::stringValue(value); }

quint64 NBResponse::unsigned64Of(const QVariant& value) {
    if (value.typeId() == QMetaType::ULongLong) return value.toULongLong();
    if (kit::isText(value)) {
        bool ok = false;
        // Tried before the signed reading because text such as "18446744073709551615" is beyond
        // the signed 64-bit range.
        const quint64 v = value.toString().trimmed().toULongLong(&ok);
        return ok ? v : quint64(kit::longLongValue(value));
    }
    return quint64(kit::longLongValue(value));
}

QVariant NBResponse::parsedIfText(const QVariant& value) {
    if (!kit::isText(value)) return value;
    auto parsed = kit::json::parse(value.toString().toUtf8());
    return parsed ? *parsed : QVariant();
}

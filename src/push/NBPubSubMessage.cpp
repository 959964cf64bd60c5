/*
 * Converts a message both ways: into a publish body and, key by key, from a received dictionary.
 */
#include "NBPubSubMessage.h"

QVariantMap NBPubSubMessage::NBPubSubMessageBody() const {
    QVariantMap body;
    if (ts != 0) body.insert(QStringLiteral("ts"), QString::number(ts));
    // Tests for null, not empty: an empty but non-null content is still sent.
    if (!content.isNull()) body.insert(QStringLiteral("content"), content);
    return body;
}

bool NBPubSubMessage::setValueForKey(const QString& key, const QVariant& value) {
    if (key == QLatin1String("recordId")) recordId = unsigned64Of(value);
    else if (key == QLatin1String("suid")) suid = unsigned64Of(value);
    else if (key == QLatin1String("type")) type = textOf(value);
    else if (key == QLatin1String("content")) content = textOf(value);
    else if (key == QLatin1String("ts")) ts = unsigned64Of(value);
    else return NBResponse::setValueForKey(key, value);
    // True means the key was taken here; other keys go to NBResponse.
    return true;
}

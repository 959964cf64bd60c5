/*
 * Holds one surgery notice and moves it between a push's context, the archive and the day shown to
 * the user. encode() and the archive constructor must keep the same four keys, or lists already
 * stored lose those fields when read back.
 */
#include "PushMessage.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"

#include <QDateTime>

namespace {

// nil, null and the empty text are empty.
QString textUnlessEmpty(const QVariant& value) {
    if (!value.isValid() || kit::isNull(value)) return QString();
    const QString text = kit::stringValue(value);
    return text.isEmpty() ? QString() : text;
}

} // namespace

PushMessage::PushMessage(const QVariantMap& dic)
    : title(textUnlessEmpty(dic.value(QStringLiteral("title")))),
      message(textUnlessEmpty(dic.value(QStringLiteral("message")))),
      time(textUnlessEmpty(dic.value(QStringLiteral("time")))) {}

PushMessage::PushMessage(const kit::KeyedUnarchiver& in)
    : title(in.decodeString(QStringLiteral("title"))),
      message(in.decodeString(QStringLiteral("message"))),
      time(in.decodeString(QStringLiteral("time"))),
      isRead(in.decodeBool(QStringLiteral("isRead"))) {}

void PushMessage::registerArchiveClass() {
    kit::KeyedUnarchiver::registerClass<PushMessage>(QString::fromLatin1(kClassName));
}

void PushMessage::encode(kit::KeyedArchiver& out) const {
    out.encodeString(QStringLiteral("title"), title);
    out.encodeString(QStringLiteral("message"), message);
    out.encodeString(QStringLiteral("time"), time);
    out.encodeBool(QStringLiteral("isRead"), isRead);
}

QByteArray PushMessage::archivedData() const {
    // Archives a copy, since the archiver takes a shared_ptr and this object may not be owned by
    // one.
    return kit::KeyedArchiver::archivedData(std::make_shared<PushMessage>(*this));
}

QString PushMessage::getRightTimeStr() const {
    if (time.size() < 2) return QString();
    // The notice carries an instant; it is shown once in the device's zone.
    const qint64 ms = kit::longLongValue(time);
    // "86400000" gives 1970-01-02 in UTC but 1970-01-01 in a zone five hours behind it, so the
    // same notice can show another day after a zone change.
    return QDateTime::fromMSecsSinceEpoch(ms, kit::currentTimeZone()).toString(QStringLiteral("yyyy-MM-dd"));
}

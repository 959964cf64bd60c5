/*
 * Loads the account record from a login reply or an archive, and writes it back to an archive. The
 * token comes only from the reply; an archived record starts without it, and UserCenter adds it
 * from the secret store.
 */
#include "User.h"

#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"

namespace session {

User::User(const kit::KeyedUnarchiver& in)
    : userName(in.decodeString(QStringLiteral("userName"))),
      userId(in.decodeString(QStringLiteral("userId"))),
      type(quint64(in.decodeInt(QStringLiteral("userType")))),
      deviceToken(in.decodeString(QStringLiteral("deviceToken"))),
      uuid(in.decodeString(QStringLiteral("uuid"))) {}

void User::initWithDict(const QVariantMap& dict) {
    ModelBase::initWithDict(dict);
    net::copyPresent(dict, "authentication", authToken);
    net::copyPresent(dict, "userName", userName);
    net::copyPresent(dict, "userId", userId);
    // Converted by hand because the field is a quint64.
    net::copyPresent(dict, "userType", type, [](const QVariant& v) { return kit::intValue(v); });
}

void User::encode(kit::KeyedArchiver& out) const {
    out.encodeString(QStringLiteral("userName"), userName);
    out.encodeString(QStringLiteral("userId"), userId);
    // Stored signed; the constructor casts it back, under the same key.
    out.encodeInt(QStringLiteral("userType"), qint64(type));
    out.encodeString(QStringLiteral("deviceToken"), deviceToken);
    out.encodeString(QStringLiteral("uuid"), uuid);
}

} // namespace session

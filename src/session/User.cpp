#include "User.h"

#include "net/DataTools.h"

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
    using net::DataTools;
    if (!DataTools::isEmpty(dict.value("authentication"))) authToken = kit::stringValue(dict.value("authentication"));
    if (!DataTools::isEmpty(dict.value("userName"))) userName = kit::stringValue(dict.value("userName"));
    if (!DataTools::isEmpty(dict.value("userId"))) userId = kit::stringValue(dict.value("userId"));
    if (!DataTools::isEmpty(dict.value("userType"))) type = quint64(kit::intValue(dict.value("userType")));
}

void User::encode(kit::KeyedArchiver& out) const {
    out.encodeString(QStringLiteral("userName"), userName);
    out.encodeString(QStringLiteral("userId"), userId);
    out.encodeInt(QStringLiteral("userType"), qint64(type));
    out.encodeString(QStringLiteral("deviceToken"), deviceToken);
    out.encodeString(QStringLiteral("uuid"), uuid);
}

} // namespace session

#pragma once
// The signed-in account's record, kept across restarts. The login token is
// archived apart from the rest: it lives in the secret store.

#include "net/ModelBase.h"

#include <QString>

namespace kit {
class KeyedUnarchiver;
}

namespace session {

class User : public net::ModelBase {
public:
    static constexpr const char* kClassName = "User";

    User() = default;
    explicit User(const kit::KeyedUnarchiver& in);
    void initWithDict(const QVariantMap& dict) override;

    QString className() const override { return QString::fromLatin1(kClassName); }
    // Writes everything but the token.
    void encode(kit::KeyedArchiver& out) const override;

    QString authToken;     // "authentication"
    QString userName;      // the login name typed at login
    QString userId;
    quint64 type = 0;      // "userType"
    QString deviceToken;
    QString uuid;
};

} // namespace session

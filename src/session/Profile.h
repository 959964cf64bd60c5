#pragma once
// The signed-in account's profile, as the profile request answers it.

#include "net/ModelBase.h"

#include <QString>
#include <QVariant>

namespace kit {
class KeyedUnarchiver;
}

namespace session {

class Profile : public net::ModelBase {
public:
    static constexpr const char* kClassName = "Profile";

    Profile() = default;
    explicit Profile(const kit::KeyedUnarchiver& in);
    void initWithDict(const QVariantMap& dict) override;
    QString className() const override { return QString::fromLatin1(kClassName); }
    void encode(kit::KeyedArchiver& out) const override;

    // "男" for 1, "女" for 2, a null text otherwise; and back (3 for anything else).
    static QString stringFromSex(int sex);
    static int sexFromString(const QString& text);

    QString email;
    QString mobile;          // the account's bound mobile number
    QString userName;        // the account holder's name
    QString identityCard;
    QString userId;
    QString loginName;
    QVariant sex;
    QVariant age;
    QString headImage;       // address of the head image
    QString healthCard;
    QVariant regType;
    QString patientId;
    QString nickName;
    QString isModName;
    QString modNameDesc;
    QString isModMobile;     // "1": the holder's own mobile was changed lately
    QString modMobileDesc;
    QVariant isRealNameVerify;   // 1: real-name verified
    QString creatTime;       // "gmtCreated"
};

} // namespace session

#pragma once
// A patient (就诊人) of the signed-in account.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace session {

enum ContactSex { ContactSexMale = 1, ContactSexFemale = 2 };
enum ContactRelation {
    ContactRelationSelf = 1,
    ContactRelationFamily = 2,
    ContactRelationFriend = 3,
    ContactRelationRelative = 4,
};

class Contact : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;            // "id", as received (sent as "patientId")
    QVariant name;          // "name"
    qint64 age = 0;         // "age"
    QVariant cardNO;        // "cardNo": ID-card number
    QVariant mobile;        // "mobile" (sent as "backupMobile")
    int sex = 0;            // ContactSex; other values: not filled in
    int relation = 0;       // ContactRelation; other values: other
    int verified = 0;       // 1 verified; 2 confirm the mobile by SMS first
    bool isDefault = false; // the account's default patient
    QVariant healthCard;    // "healthCard"
    QVariant birthday;      // "birthday", as the reply gives it
};

using ContactPtr = std::shared_ptr<Contact>;

} // namespace session

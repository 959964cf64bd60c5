#pragma once
// Single values of the account, report and queue screens. The login
// credentials ("plainText") go to the secret store, the rest to the
// user-defaults store. A null value is ignored by every setter. The card
// number, the name and the queue's card number belong to the account signed
// in when they were set: each account (and nobody signed in) has its own.

#include <QString>
#include <QVariantMap>

namespace session {

class CommonInfo {
public:
    // {"loginId": login name, "password": password digest}
    static void setPlainText(const QVariantMap& plainText);
    static QVariantMap getPlainText();   // empty when none is stored
    static void setHospitalFlag(const QString& code);
    static QString getHospitalFlag();
    static void setCardNumber(const QString& number);
    static QString getCardNumber();
    static void setPersonName(const QString& name);
    static QString getPersonName();
    static void setWaitCardNumber(const QString& number);
    static QString getWaitCardNumber();
};

} // namespace session

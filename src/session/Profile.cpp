/*
 * Moves a profile between reply dictionaries, keyed archives and its fields. Two tables pair each
 * key with its field, and loading a reply, encoding and decoding all walk them with a different
 * action, so a field added to a table takes part in all three.
 */
#include "Profile.h"

#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"

namespace session {

namespace {

// Text fields by their reply and archive key.
template <class F>
void eachText(Profile& p, F&& f) {
    // These keys are also the archive's, so renaming one leaves the value in an existing archive
    // unread.
    f("email", p.email);
    f("mobile", p.mobile);
    f("userName", p.userName);
    f("identityCard", p.identityCard);
    f("userId", p.userId);
    f("loginName", p.loginName);
    f("headImage", p.headImage);
    f("healthCard", p.healthCard);
    f("patientId", p.patientId);
    f("nickName", p.nickName);
    f("isModName", p.isModName);
    f("modNameDesc", p.modNameDesc);
    f("isModMobile", p.isModMobile);
    f("modMobileDesc", p.modMobileDesc);
    f("gmtCreated", p.creatTime);
}

template <class F>
void eachNumber(Profile& p, F&& f) {
    f("sex", p.sex);
    f("age", p.age);
    f("regType", p.regType);
    f("isRealNameVerify", p.isRealNameVerify);
}

} // namespace

Profile::Profile(const kit::KeyedUnarchiver& in) {
    eachText(*this, [&](const char* key, QString& field) {
        // A key the archive lacks leaves the text null instead of decoding it.
        if (in.containsValue(QLatin1String(key))) field = in.decodeString(QLatin1String(key));
    });
    eachNumber(*this, [&](const char* key, QVariant& field) { field = in.decodeValue(QLatin1String(key)); });
}

void Profile::initWithDict(const QVariantMap& dict) {
    ModelBase::initWithDict(dict);
    eachText(*this, [&](const char* key, QString& field) { net::copyPresent(dict, key, field); });
    eachNumber(*this, [&](const char* key, QVariant& field) { net::copyPresent(dict, key, field); });
}

void Profile::encode(kit::KeyedArchiver& out) const {
    // The tables take a non-const Profile; the cast holds only because both lambdas below just
    // read the field.
    Profile& self = const_cast<Profile&>(*this);
    eachText(self, [&](const char* key, QString& field) { out.encodeString(QLatin1String(key), field); });
    eachNumber(self, [&](const char* key, QVariant& field) {
        // A number never given is left out of the archive.
        if (field.isValid()) out.encodeValue(QLatin1String(key), field);
    });
}

QString Profile::stringFromSex(int sex) {
    if (sex == 1) return QStringLiteral("男");
    if (sex == 2) return QStringLiteral("女");
    return QString();
}

int Profile::sexFromString(const QString& text) {
    if (text == QStringLiteral("男")) return 1;
    if (text == QStringLiteral("女")) return 2;
    // The way back loses detail: 0 becomes a null text, which reads back as 3.
    return 3;
}

} // namespace session

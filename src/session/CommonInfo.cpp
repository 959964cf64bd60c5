#include "CommonInfo.h"

#include "UserCenter.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/SecretStore.h"
#include "kit/foundation/UserDefaults.h"

namespace session {

namespace {

void store(const char* key, const QString& value) {
    if (value.isNull()) return;
    auto& defaults = kit::UserDefaults::standard();
    defaults.setValue(QString::fromLatin1(key), value);
    defaults.synchronize();
}

QString read(const char* key) { return kit::UserDefaults::standard().stringForKey(QString::fromLatin1(key)); }

// A value kept for the account signed in now: stored under its user id (the
// slot "<key>.<user id>"; "<key>." when nobody is signed in), so one account's
// card and name are never offered to another. The device-wide value older
// versions kept has no known owner and is dropped.
// The screens read and set these on the main thread: the file is written on
// the store's writer thread (the exit waits for it).
QString accountKey(const char* key) {
    auto& defaults = kit::UserDefaults::standard();
    const QString legacy = QString::fromLatin1(key);
    if (defaults.value(legacy).isValid()) defaults.setValueInBackground(legacy, QVariant());
    return legacy + u'.' + UserCenter::shareCenter().signedInUserId();
}

void storeForAccount(const char* key, const QString& value) {
    if (value.isNull()) return;
    kit::UserDefaults::standard().setValueInBackground(accountKey(key), value);
}

QString readForAccount(const char* key) { return kit::UserDefaults::standard().stringForKey(accountKey(key)); }

} // namespace

void CommonInfo::setPlainText(const QVariantMap& plainText) {
    kit::SecretStore::set(UserCenter::secretService(), QStringLiteral("plainText"), kit::json::serialize(plainText));
}

QVariantMap CommonInfo::getPlainText() {
    const auto bytes = kit::SecretStore::get(UserCenter::secretService(), QStringLiteral("plainText"));
    if (!bytes) return {};
    const auto value = kit::json::parse(*bytes);
    return value ? value->toMap() : QVariantMap();
}

void CommonInfo::setHospitalFlag(const QString& code) { store("hospitalFLag", code); }
QString CommonInfo::getHospitalFlag() { return read("hospitalFLag"); }
void CommonInfo::setCardNumber(const QString& number) { storeForAccount("cardNumber", number); }
QString CommonInfo::getCardNumber() { return readForAccount("cardNumber"); }
void CommonInfo::setPersonName(const QString& name) { storeForAccount("personName", name); }
QString CommonInfo::getPersonName() { return readForAccount("personName"); }
void CommonInfo::setWaitCardNumber(const QString& number) { storeForAccount("waitCardNumber", number); }
QString CommonInfo::getWaitCardNumber() { return readForAccount("waitCardNumber"); }

} // namespace session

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
void CommonInfo::setCardNumber(const QString& number) { store("cardNumber", number); }
QString CommonInfo::getCardNumber() { return read("cardNumber"); }
void CommonInfo::setPersonName(const QString& name) { store("personName", name); }
QString CommonInfo::getPersonName() { return read("personName"); }
void CommonInfo::setWaitCardNumber(const QString& number) { store("waitCardNumber", number); }
QString CommonInfo::getWaitCardNumber() { return read("waitCardNumber"); }

} // namespace session

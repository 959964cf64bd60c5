#include "Contact.h"

#include "net/DataTools.h"

namespace session {

namespace {
bool present(const QVariant& v) { return !net::DataTools::isEmpty(v); }
}

std::shared_ptr<Contact> Contact::fromDict(const QVariantMap& dict) {
    auto contact = std::make_shared<Contact>();
    contact->initWithDict(dict);
    return contact;
}

void Contact::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    auto take = [&](const char* key, QVariant& field) {
        const QVariant v = dict.value(QLatin1String(key));
        if (present(v)) field = v;
    };
    take("id", ID);
    take("name", name);
    if (present(dict.value("age"))) age = kit::longLongValue(dict.value("age"));
    take("cardNo", cardNO);
    take("mobile", mobile);
    if (present(dict.value("sex"))) sex = kit::intValue(dict.value("sex"));
    if (present(dict.value("relation"))) relation = kit::intValue(dict.value("relation"));
    if (present(dict.value("verified"))) verified = kit::intValue(dict.value("verified"));
    if (present(dict.value("isDefault"))) isDefault = kit::boolValue(dict.value("isDefault"));
    take("healthCard", healthCard);
    take("birthday", birthday);
}

} // namespace session

/*
 * Fills a patient record from a reply dictionary; an absent or null key leaves its field as it
 * was, so in a new Contact a missing "sex" stays 0, meaning not filled in.
 */
#include "Contact.h"

namespace session {

void Contact::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "id", ID);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "age", age);
    net::copyPresent(dict, "cardNo", cardNO);
    net::copyPresent(dict, "mobile", mobile);
    net::copyPresent(dict, "sex", sex);
    net::copyPresent(dict, "relation", relation);
    net::copyPresent(dict, "verified", verified);
    net::copyPresent(dict, "isDefault", isDefault);
    net::copyPresent(dict, "healthCard", healthCard);
    net::copyPresent(dict, "birthday", birthday);
}

} // namespace session

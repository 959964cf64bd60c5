/*
 * Loads one form entry together with its options. The given answer, `selectedNameValue`, is not
 * part of the reply.
 */
#include "RequiredEntry.h"

#include "net/DataTools.h"

namespace session {

void RequiredEntry::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "name", name);
    net::copyPresent(dict, "memo", memo);
    net::copyPresent(dict, "type", type);
    net::copyPresent(dict, "require", require);
    net::copyPresent(dict, "validator", validator);
    const QVariant list = net::DataTools::extractList<CtrlNameValue>(QVariant(dict), QStringLiteral("nameValues"));
    // Assigned only for a valid list; a choice entry without options can never be answered in
    // requiredDatas.
    if (list.isValid()) nameValues = net::DataTools::models<CtrlNameValue>(list);
}

} // namespace session

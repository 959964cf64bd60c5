/*
 * Loads a visit type and builds its entries from the nested list, each a RequiredEntry.
 */
#include "RequireConfig.h"

#include "net/DataTools.h"

namespace session {

void RequireConfig::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "visitTypeId", visitTypeId);
    net::copyPresent(dict, "visitTypeName", visitTypeName);
    net::copyPresent(dict, "selected", selected);
    const QVariant list = net::DataTools::extractList<RequiredEntry>(QVariant(dict), QStringLiteral("requireEntrys"));
    // Without a valid list `requireEntrys` stays unset, which requiredDatas treats as having no
    // extra entries.
    if (list.isValid()) requireEntrys = net::DataTools::models<RequiredEntry>(list);
}

} // namespace session

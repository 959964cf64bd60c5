#pragma once
// One visit type of an order configuration, with its extra order-form entries.

#include "RequiredEntry.h"

namespace session {

class RequireConfig : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant visitTypeId;     // "visitTypeId", sent unchanged as "visitType"
    QVariant visitTypeName;   // "visitTypeName"
    bool selected = false;    // the visit type the server marks as chosen
    // "requireEntrys" in reply order; nullopt when the reply held no list.
    std::optional<QList<RequiredEntryPtr>> requireEntrys;
};

using RequireConfigPtr = std::shared_ptr<RequireConfig>;

} // namespace session

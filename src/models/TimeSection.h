#pragma once
// One bookable time section of an order configuration.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace booking {

class TimeSection : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;        // "timeId", sent as "timeSectionId"
    QVariant avaliable; // "avaliable", as the server sent it; nothing reads it
    QVariant section;   // "timeSection"
};

using TimeSectionPtr = std::shared_ptr<TimeSection>;

} // namespace booking

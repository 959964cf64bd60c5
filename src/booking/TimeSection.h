#pragma once
// One bookable time section of an order configuration.

#include "kit/foundation/Value.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace booking {

class TimeSection : public kit::Object {
public:
    static std::shared_ptr<TimeSection> fromDict(const QVariantMap& dict);
    virtual void initWithDict(const QVariantMap& dict);

    QVariant ID;        // "timeId"
    QVariant section;   // "timeSection"
};

using TimeSectionPtr = std::shared_ptr<TimeSection>;

} // namespace booking

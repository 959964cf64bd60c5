#pragma once
// A body part that can be picked on the body map or in the body-part list.
// Both fields keep the reply's type: the id goes back to the back-end as it
// came (a number stays a number).

#include "net/ModelBase.h"

#include <QVariant>

namespace triage {

class BodyPart : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;     // "partId": the key of the body map's tap regions
    QVariant name;   // "partName"
};

using BodyPartPtr = std::shared_ptr<BodyPart>;

} // namespace triage

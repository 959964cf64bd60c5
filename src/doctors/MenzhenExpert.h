#pragma once
// An expert holding a half-day clinic in the weekly plan.

#include "net/ModelBase.h"

#include <QString>
#include <memory>

class MenzhenExpert : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    // Each taken only when present, not null and not empty.
    QString expertId;
    QString expertName;
};

using MenzhenExpertPtr = std::shared_ptr<MenzhenExpert>;

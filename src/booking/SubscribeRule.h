#pragma once
// The booking rules of a department: the hospital's, the department's and
// the doctor's, as texts.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

namespace booking {

class SubscribeRule : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant hospRule;     // "hospitalRule"
    QVariant deptRule;     // "hospDeptRule"
    QVariant doctorRule;   // "doctorRule"
};

using SubscribeRulePtr = std::shared_ptr<SubscribeRule>;

} // namespace booking

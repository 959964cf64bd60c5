#pragma once
// One campus-and-department pair in which a doctor works.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

namespace doctors {

class HospDept : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant hospitalId;       // "hospitalId"
    QVariant hospitalName;     // "hospitalName"
    QVariant departmentId;     // "departmentId"
    QVariant departmentName;   // "departmentName"
};

using HospDeptPtr = std::shared_ptr<HospDept>;

} // namespace doctors

#pragma once
// A doctor record as the booking flow carries it.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace doctors {

class Doctor : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;   // "doctorId", as the reply gives it
};

using DoctorPtr = std::shared_ptr<Doctor>;

} // namespace doctors

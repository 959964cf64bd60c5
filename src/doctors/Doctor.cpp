#include "Doctor.h"

#include "net/DataTools.h"

namespace doctors {

std::shared_ptr<Doctor> Doctor::fromDict(const QVariantMap& dict) {
    auto doctor = std::make_shared<Doctor>();
    doctor->initWithDict(dict);
    return doctor;
}

void Doctor::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant id = dict.value(QStringLiteral("doctorId"));
    if (!net::DataTools::isEmpty(id)) ID = id;
}

} // namespace doctors

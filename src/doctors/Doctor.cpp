#include "Doctor.h"

namespace doctors {

std::shared_ptr<Doctor> Doctor::fromDict(const QVariantMap& dict) {
    auto doctor = std::make_shared<Doctor>();
    doctor->initWithDict(dict);
    return doctor;
}

void Doctor::initWithDict(const QVariantMap& dict) {
    const QVariant id = dict.value(QStringLiteral("doctorId"));
    if (!kit::isAbsent(id) && !kit::isNull(id)) ID = id;
}

} // namespace doctors

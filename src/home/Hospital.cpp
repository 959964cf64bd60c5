#include "Hospital.h"

#include "net/DataTools.h"

namespace home {

namespace {
HospitalPtr& slot() {
    static HospitalPtr shared;
    return shared;
}
} // namespace

HospitalPtr Hospital::shareInstance() {
    if (!slot()) slot() = std::make_shared<Hospital>();
    return slot();
}

void Hospital::resetForTesting() { slot().reset(); }

HospitalPtr Hospital::makeWithDict(const QVariantMap& dict) {
    auto record = std::make_shared<Hospital>();
    record->setDic(dict);
    return record;
}

void Hospital::setDic(const QVariantMap& dict) {
    auto take = [&dict](const char* key, QString& field) {
        const QVariant v = dict.value(QString::fromLatin1(key));
        if (!net::DataTools::isEmpty(v)) field = kit::stringValue(v);
    };
    take("hospitalId", hospitalId);
    take("hospitalIntroduction", hospitalIntroduction);
    take("hospitalAddress", hospitalAddress);
    take("hospitalLongitude", hospitalLongitude);
    take("hospitalLatitude", hospitalLatitude);
    take("hospitalName", hospitalName);
    take("hospitalPhone", hospitalPhone);
    take("hospitalLevel", hospitalLevel);
    take("hospitalPhoto", hospitalPhoto);
    take("hospitalRule", hospitalRule);
    take("hospitalHeadBgPic", hospitalHeadBgPic);
    take("reserveOpenTime", reserveOpenTime);
}

} // namespace home

#include "TimeSection.h"

namespace booking {

namespace {
bool present(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }
}

std::shared_ptr<TimeSection> TimeSection::fromDict(const QVariantMap& dict) {
    auto section = std::make_shared<TimeSection>();
    section->initWithDict(dict);
    return section;
}

void TimeSection::initWithDict(const QVariantMap& dict) {
    if (present(dict.value("timeId"))) ID = dict.value("timeId");
    if (present(dict.value("timeSection"))) section = dict.value("timeSection");
}

} // namespace booking

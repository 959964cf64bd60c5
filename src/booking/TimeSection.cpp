/*
 * Builds a time section from a reply map. A key whose value counts as empty leaves its member
 * untouched, so in a fresh section that member stays an invalid QVariant.
 */
#include "TimeSection.h"

#include "net/DataTools.h"

namespace booking {

namespace {
bool present(const QVariant& v) { return !net::DataTools::isEmpty(v); }
}

std::shared_ptr<TimeSection> TimeSection::fromDict(const QVariantMap& dict) {
    auto section = std::make_shared<TimeSection>();
    section->initWithDict(dict);
    return section;
}

void TimeSection::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    if (present(dict.value("timeId"))) ID = dict.value("timeId");
    if (present(dict.value("timeSection"))) section = dict.value("timeSection");
}

} // namespace booking

#include "RequireConfig.h"

#include "net/DataTools.h"

namespace session {

namespace {
bool present(const QVariant& v) { return !net::DataTools::isEmpty(v); }
}

std::shared_ptr<RequireConfig> RequireConfig::fromDict(const QVariantMap& dict) {
    auto config = std::make_shared<RequireConfig>();
    config->initWithDict(dict);
    return config;
}

void RequireConfig::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    if (present(dict.value("visitTypeId"))) visitTypeId = dict.value("visitTypeId");
    if (present(dict.value("visitTypeName"))) visitTypeName = dict.value("visitTypeName");
    if (present(dict.value("selected"))) selected = kit::boolValue(dict.value("selected"));
    const QVariant list = net::DataTools::extractList<RequiredEntry>(QVariant(dict), QStringLiteral("requireEntrys"));
    if (list.isValid()) requireEntrys = net::DataTools::models<RequiredEntry>(list);
}

} // namespace session

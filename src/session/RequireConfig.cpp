#include "RequireConfig.h"

namespace session {

namespace {
bool present(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }
}

std::shared_ptr<RequireConfig> RequireConfig::fromDict(const QVariantMap& dict) {
    auto config = std::make_shared<RequireConfig>();
    config->initWithDict(dict);
    return config;
}

void RequireConfig::initWithDict(const QVariantMap& dict) {
    if (present(dict.value("visitTypeId"))) visitTypeId = dict.value("visitTypeId");
    if (present(dict.value("visitTypeName"))) visitTypeName = dict.value("visitTypeName");
    if (present(dict.value("selected"))) selected = kit::boolValue(dict.value("selected"));
    const QVariant entries = dict.value("requireEntrys");
    if (present(entries) && kit::isList(entries)) {
        QList<RequiredEntryPtr> list;
        for (const QVariant& item : entries.toList())
            if (kit::isMap(item)) list.append(RequiredEntry::fromDict(item.toMap()));
        requireEntrys = list;
    }
}

} // namespace session

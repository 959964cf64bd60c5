#include "VersionInfo.h"

#include "DataTools.h"

namespace net {

void VersionInfo::initWithDict(const QVariantMap& dict) {
    ModelBase::initWithDict(dict);
    auto copy = [&](const char* key, QString& field) {
        const QVariant v = dict.value(QLatin1String(key));
        if (!DataTools::isEmpty(v)) field = kit::stringValue(v);
    };
    copy("downUrl", downUrl);
    copy("versionCode", versionCode);
    copy("versionName", versionName);
    copy("desc", desc);
    copy("lowestVersion", lowestVersion);
}

} // namespace net

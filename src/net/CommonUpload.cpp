/*
 * Fills a stored file's record from an upload reply, passing over values that DataTools counts as
 * empty.
 */
#include "CommonUpload.h"

#include "DataTools.h"

namespace net {

void CommonUpload::initWithDict(const QVariantMap& dict) {
    ModelBase::initWithDict(dict);
    auto copy = [&](const char* key, QString& field) {
        const QVariant v = dict.value(QLatin1String(key));
        // Skipping an empty value keeps what the field held before.
        if (!DataTools::isEmpty(v)) field = kit::stringValue(v);
    };
    copy("uuid", uuid);
    copy("filePath", filePath);
    copy("fileHostUrl", fileHostUrl);
    copy("aimFileName", aimFileName);
    copy("oriFileName", oriFileName);
    copy("fileExt", fileExt);
    // Converted to a 64-bit number; when skipped, a new record's size stays 0.
    if (!DataTools::isEmpty(dict.value("fileSize"))) fileSize = kit::longLongValue(dict.value("fileSize"));
}

} // namespace net

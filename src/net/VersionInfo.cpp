/*
 * Fills the version record from a map: the base class reads it first, then five fields are copied
 * by key.
 */
#include "VersionInfo.h"

namespace net {

void VersionInfo::initWithDict(const QVariantMap& dict) {
    ModelBase::initWithDict(dict);
    copyPresent(dict, "downUrl", downUrl);
    copyPresent(dict, "versionCode", versionCode);
    copyPresent(dict, "versionName", versionName);
    copyPresent(dict, "desc", desc);
    copyPresent(dict, "lowestVersion", lowestVersion);
}

} // namespace net

/*
 * Turns one page list dictionary into a shared PageInfo, passing its text fields through one type
 * check.
 */
#include "PageInfo.h"

namespace app {

namespace {
QString pageText(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    // A value that isText() rejects becomes empty, even where QVariant could convert it.
    return kit::isText(v) ? v.toString() : QString();
}
} // namespace

std::shared_ptr<PageInfo> PageInfo::fromDict(const QVariantMap& dict) {
    auto info = std::make_shared<PageInfo>();
    info->ID = pageText(dict, "ID");
    info->className = pageText(dict, "CLASS");
    info->stackId = pageText(dict, "STACKID");
    info->hidesBottomBar = kit::boolValue(dict.value(QStringLiteral("HIDESBOTTOMBAR")));
    return info;
}

} // namespace app

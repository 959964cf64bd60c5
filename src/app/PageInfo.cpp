#include "PageInfo.h"

namespace app {

namespace {
QString text(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    return kit::isText(v) ? v.toString() : QString();
}
} // namespace

std::shared_ptr<PageInfo> PageInfo::fromDict(const QVariantMap& dict) {
    auto info = std::make_shared<PageInfo>();
    info->ID = text(dict, "ID");
    info->className = text(dict, "CLASS");
    info->stackId = text(dict, "STACKID");
    info->hidesBottomBar = kit::boolValue(dict.value(QStringLiteral("HIDESBOTTOMBAR")));
    return info;
}

} // namespace app

#include "StackInfo.h"

namespace app {

namespace {
QString text(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    return kit::isText(v) ? v.toString() : QString();
}
} // namespace

std::shared_ptr<StackInfo> StackInfo::fromDict(const QVariantMap& dict) {
    auto info = std::make_shared<StackInfo>();
    info->ID = text(dict, "ID");
    info->tabName = text(dict, "TABNAME");
    info->type = kit::intValue(dict.value(QStringLiteral("TYPE")));
    info->rootID = text(dict, "ROOTID");
    info->tabImageName = text(dict, "TABIMAGE");
    info->tabImageNamePressed = text(dict, "TABIMAGEPRESSED");
    return info;
}

} // namespace app

/*
 * Turns one dictionary of the stack list into a StackInfo.
 */
#include "StackInfo.h"

namespace app {

namespace {
// A value that is missing or not text gives an empty string, so an incomplete entry still yields
// an object and the caller gets no error.
QString stackText(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    return kit::isText(v) ? v.toString() : QString();
}
} // namespace

std::shared_ptr<StackInfo> StackInfo::fromDict(const QVariantMap& dict) {
    auto info = std::make_shared<StackInfo>();
    info->ID = stackText(dict, "ID");
    info->tabName = stackText(dict, "TABNAME");
    info->type = kit::intValue(dict.value(QStringLiteral("TYPE")));
    info->rootID = stackText(dict, "ROOTID");
    info->tabImageName = stackText(dict, "TABIMAGE");
    info->tabImageNamePressed = stackText(dict, "TABIMAGEPRESSED");
    return info;
}

} // namespace app

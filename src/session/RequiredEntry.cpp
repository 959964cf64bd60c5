#include "RequiredEntry.h"

#include "net/DataTools.h"

namespace session {

namespace {
bool present(const QVariant& v) { return !net::DataTools::isEmpty(v); }
}

std::shared_ptr<RequiredEntry> RequiredEntry::fromDict(const QVariantMap& dict) {
    auto entry = std::make_shared<RequiredEntry>();
    entry->initWithDict(dict);
    return entry;
}

void RequiredEntry::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    if (present(dict.value("name"))) name = dict.value("name");
    if (present(dict.value("memo"))) memo = dict.value("memo");
    if (present(dict.value("type"))) type = kit::intValue(dict.value("type"));
    if (present(dict.value("require"))) require = kit::boolValue(dict.value("require"));
    if (present(dict.value("validator"))) validator = dict.value("validator");
    const QVariant list = net::DataTools::extractList<CtrlNameValue>(QVariant(dict), QStringLiteral("nameValues"));
    if (list.isValid()) nameValues = net::DataTools::models<CtrlNameValue>(list);
}

} // namespace session

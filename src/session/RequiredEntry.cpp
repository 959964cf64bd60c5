#include "RequiredEntry.h"

namespace session {

namespace {
bool present(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }
}

std::shared_ptr<RequiredEntry> RequiredEntry::fromDict(const QVariantMap& dict) {
    auto entry = std::make_shared<RequiredEntry>();
    entry->initWithDict(dict);
    return entry;
}

void RequiredEntry::initWithDict(const QVariantMap& dict) {
    if (present(dict.value("name"))) name = dict.value("name");
    if (present(dict.value("memo"))) memo = dict.value("memo");
    if (present(dict.value("type"))) type = kit::intValue(dict.value("type"));
    if (present(dict.value("require"))) require = kit::boolValue(dict.value("require"));
    if (present(dict.value("validator"))) validator = dict.value("validator");
    const QVariant options = dict.value("nameValues");
    if (present(options) && kit::isList(options)) {
        QList<CtrlNameValuePtr> list;
        for (const QVariant& item : options.toList())
            if (kit::isMap(item)) list.append(CtrlNameValue::fromDict(item.toMap()));
        nameValues = list;
    }
}

} // namespace session

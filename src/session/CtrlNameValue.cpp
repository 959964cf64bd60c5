#include "CtrlNameValue.h"

#include "net/DataTools.h"

namespace session {

namespace {
bool present(const QVariant& v) { return !net::DataTools::isEmpty(v); }
}

std::shared_ptr<CtrlNameValue> CtrlNameValue::fromDict(const QVariantMap& dict) {
    auto option = std::make_shared<CtrlNameValue>();
    option->initWithDict(dict);
    return option;
}

void CtrlNameValue::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    if (present(dict.value("name"))) name = dict.value("name");
    if (present(dict.value("value"))) value = dict.value("value");
    if (present(dict.value("ref"))) refEnrtyName = dict.value("ref");
    if (present(dict.value("refValue"))) refValue = dict.value("refValue");
}

} // namespace session

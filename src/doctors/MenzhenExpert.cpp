#include "MenzhenExpert.h"

#include "net/DataTools.h"

namespace {
void takeText(const QVariantMap& dict, const char* key, QString& field) {
    const QVariant value = dict.value(QLatin1String(key));
    if (net::DataTools::isEmpty(value)) return;
    const QString text = kit::stringValue(value);
    if (!text.isEmpty()) field = text;
}
} // namespace

void MenzhenExpert::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    takeText(dict, "expertId", expertId);
    takeText(dict, "expertName", expertName);
}

#include "TimeData.h"

#include "net/DataTools.h"

void TimeData::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    auto value = [&](const char* key) { return dict.value(QLatin1String(key)); };
    if (!net::DataTools::isEmpty(value("timeType"))) timeType = kit::intValue(value("timeType"));
    if (!net::DataTools::isEmpty(value("timeTypeName"))) {
        const QString name = kit::stringValue(value("timeTypeName"));
        if (!name.isEmpty()) timeTypeName = name;
    }
    if (!net::DataTools::isEmpty(value("haveShift"))) haveShift = kit::intValue(value("haveShift"));
    const QVariant experts = net::DataTools::extractList<MenzhenExpert>(dict, QStringLiteral("datas"));
    if (experts.isValid()) {
        datas = net::DataTools::models<MenzhenExpert>(experts);
        QStringList names;
        for (const auto& expert : *datas) names.append(expert->expertName);
        expertNames = names.join(QStringLiteral(", "));
    }
}

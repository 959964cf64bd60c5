#pragma once
// A department's fixed weekly outpatient plan: one WeekData per row.

#include "WeekData.h"

#include <QList>
#include <QString>
#include <memory>

class MenZhen : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QString deptName;
    QList<WeekDataPtr> weekDatas;
};

using MenZhenPtr = std::shared_ptr<MenZhen>;

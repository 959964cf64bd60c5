#pragma once
// One weekday row of the weekly plan (week 1 Monday … 7 Sunday).

#include "TimeData.h"

#include <QList>
#include <memory>

class WeekData : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    int week = 0;
    QList<TimeDataPtr> timedatas;   // from "timeDatas"
};

using WeekDataPtr = std::shared_ptr<WeekData>;

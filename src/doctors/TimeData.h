#pragma once
// One half-day of a weekday in the weekly plan: morning (timeType 1) or
// afternoon (2), whether a clinic is held, and its experts.

#include "MenzhenExpert.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class TimeData : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    int timeType = 0;
    QString timeTypeName;
    int haveShift = 0;      // 1: a clinic is held
    // From "datas"; nullopt when the reply held no array there.
    std::optional<QList<MenzhenExpertPtr>> datas;
    // The experts' names joined with ", " (made only when `datas` is there;
    // a nameless expert adds nothing but its separator).
    QString expertNames;
};

using TimeDataPtr = std::shared_ptr<TimeData>;

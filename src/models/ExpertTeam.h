#pragma once
// An expert team a doctor belongs to. The two ids are read as integers
// (0 when absent or null); the rest as the reply gives them.

#include "net/ModelBase.h"

#include <QVariant>
#include <memory>

namespace doctors {

class ExpertTeam : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    qint64 teamId = 0;     // "teamId"
    qint64 chatId = 0;     // "chatId"
    QVariant teamName;     // "teamName"
    QVariant plusDemand;   // "plusDemand": conditions for an extra slot
    QVariant url;          // "url"
};

using ExpertTeamPtr = std::shared_ptr<ExpertTeam>;

} // namespace doctors

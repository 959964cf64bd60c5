#include "ExpertTeam.h"

#include "RecordFields.h"

namespace doctors {

void ExpertTeam::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    fields::takeLongLong(dict, "teamId", teamId);
    fields::takeLongLong(dict, "chatId", chatId);
    fields::take(dict, "teamName", teamName);
    fields::take(dict, "plusDemand", plusDemand);
    fields::take(dict, "url", url);
}

} // namespace doctors

/*
 * Reads an expert team from one reply dictionary, the two ids into integers and the rest as given.
 */
#include "ExpertTeam.h"

namespace doctors {

void ExpertTeam::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "teamId", teamId);
    net::copyPresent(dict, "chatId", chatId);
    net::copyPresent(dict, "teamName", teamName);
    net::copyPresent(dict, "plusDemand", plusDemand);
    net::copyPresent(dict, "url", url);
}

} // namespace doctors

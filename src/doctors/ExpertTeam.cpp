/*
 * Reads a doctor's team from a reply dictionary. The two ids go through the integer reader, while
 * name, demand and address use the general one.
 */
#include "ExpertTeam.h"

#include "net/ReplyFields.h"

namespace doctors {

void ExpertTeam::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::fields::takeLongLong(dict, "teamId", teamId);
    net::fields::takeLongLong(dict, "chatId", chatId);
    net::fields::take(dict, "teamName", teamName);
    net::fields::take(dict, "plusDemand", plusDemand);
    net::fields::take(dict, "url", url);
}

} // namespace doctors

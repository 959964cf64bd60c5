/*
 * Reads a pay channel from a reply dictionary, payId and payName becoming ID and name.
 */
#include "PayChannel.h"

namespace booking {

void PayChannel::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "payId", ID);
    net::copyPresent(dict, "payName", name);
}

} // namespace booking

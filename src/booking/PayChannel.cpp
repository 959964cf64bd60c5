/*
 * Builds a pay channel from a dictionary by way of the virtual initWithDict.
 */
#include "PayChannel.h"

#include "net/DataTools.h"

namespace booking {

std::shared_ptr<PayChannel> PayChannel::fromDict(const QVariantMap& dict) {
    auto channel = std::make_shared<PayChannel>();
    channel->initWithDict(dict);
    return channel;
}

void PayChannel::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    const QVariant id = dict.value(QStringLiteral("payId"));
    // An empty payId leaves ID as it was.
    if (!net::DataTools::isEmpty(id)) ID = id;
}

} // namespace booking

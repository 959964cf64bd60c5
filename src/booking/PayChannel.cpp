#include "PayChannel.h"

namespace booking {

std::shared_ptr<PayChannel> PayChannel::fromDict(const QVariantMap& dict) {
    auto channel = std::make_shared<PayChannel>();
    channel->initWithDict(dict);
    return channel;
}

void PayChannel::initWithDict(const QVariantMap& dict) {
    const QVariant id = dict.value(QStringLiteral("payId"));
    if (!kit::isAbsent(id) && !kit::isNull(id)) ID = id;
}

} // namespace booking

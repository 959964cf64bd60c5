#pragma once
// One pay channel that an order configuration offers.

#include "kit/foundation/Value.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace booking {

class PayChannel : public kit::Object {
public:
    static std::shared_ptr<PayChannel> fromDict(const QVariantMap& dict);
    virtual void initWithDict(const QVariantMap& dict);

    QVariant ID;   // "payId"
};

using PayChannelPtr = std::shared_ptr<PayChannel>;

} // namespace booking

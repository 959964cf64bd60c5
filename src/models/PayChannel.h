#pragma once
// One pay channel that an order configuration offers.

#include "kit/foundation/Value.h"
#include "net/ModelBase.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace booking {

class PayChannel : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant ID;     // "payId"
    QVariant name;   // "payName", shown on the same-day confirm screen
};

using PayChannelPtr = std::shared_ptr<PayChannel>;

} // namespace booking

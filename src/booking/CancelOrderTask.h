#pragma once
// Cancels an order: POST "/order/cancelorder/cancel.json" {"orderNo"}. The
// completion gets the envelope and the raw reply; keeps no operation.

#include "net/TaskBase.h"

namespace booking {

class CancelOrderTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace booking

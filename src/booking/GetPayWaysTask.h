#pragma once
// The pay channels offered: POST "/pay/paychannellist.json" {"type": 0}; the
// data is the reply's "items" when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

namespace booking {

class GetPayWaysTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace booking

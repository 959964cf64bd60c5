#pragma once
// The signed-in user's orders, a page at a time: POST
// "/order/orderinfo/list.json" with "pageNo" and "pageSize"; the data is a
// net::List of OrderResult from "items" when code and flag read 0. Keeps no
// operation.

#include "net/TaskBase.h"

namespace booking {

class MyOrdersTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace booking

#pragma once
// One order's detail ({"orderNo"}): an OrderResult built from the whole
// reply when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

class OrderDetailTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/order/orderinfo/detail.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

#pragma once
// Asks the back-end for an order's SMS check code and hands the caller the
// envelope and whatever came back (the raw reply, or the client's failure),
// without judging code or flag. Keeps no operation: two starts both run.

#include "net/TaskBase.h"

class OrderCheckCodeTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/order/ordermsg/getcheckcode.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

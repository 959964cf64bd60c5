#pragma once
// Order submission (appointment with its "checkCode", and same-day) and the
// pay-mode query. A submission's data is the OrderSuccessInfo of the reply;
// the pay-mode query's data is the reply object itself (its "payType").
// All three only when code and flag read 0. Keeps no operation.

#include "net/TaskBase.h"

class SubmitOrderTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/order/submitorder/submit.json"); }
    static QString denghoPath() { return QStringLiteral("/order/submitorder/submitorderfordengho.json"); }
    static QString payTypePath() { return QStringLiteral("/pay/getpaytype.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void startTaskForImmediateDenghoWithParams(const QVariantMap& params, Completion completion);
    void startTaskForPayTypeWithParams(const QVariantMap& params, Completion completion);

private:
    void post(const QString& path, const QVariantMap& params, Completion completion, Decode decode);
};

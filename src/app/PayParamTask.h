#pragma once
// The request for one channel's pay parameters: POST of {"orderNo", "type"
// 0} (and "wxpayVersion" 3 for the messaging channel) on the main client.
// The completion gets the envelope and the raw reply unchanged, success or
// not; the task keeps no operation. walletTask(), messagingTask() and
// bankCardTask() give the three paths.

#include "net/TaskBase.h"

#include <QString>

namespace app {

class PayParamTask : public net::TaskBase {
public:
    static constexpr const char* alipayPath = "/pay/alipay/getpayparam.json";
    static constexpr const char* wxpayPath = "/pay/wxpay/getpayparam.json";
    static constexpr const char* unionpayPath = "/pay/unionpay/getpayparam.json";

    explicit PayParamTask(QString path) : m_path(std::move(path)) {}
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace app

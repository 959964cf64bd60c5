#pragma once
// One payment attempt's result. Setting a code below 9 also sets its fixed
// text as the message; code 2 is the only success.

#include <QString>
#include <QStringList>

namespace app {

enum PayType { PayTypeNone = 0, PayTypeAlipay = 1, PayTypeWxpay = 2, PayTypeUnionpay = 3 };

enum PayResultCode {
    PayParamSucceeded = 0,
    PayParamFailed = 1,
    PaySucceeded = 2,
    PaySignatureInvalid = 3,
    PayProcessing = 4,
    PayFailed = 5,
    PayCancelled = 6,
    PayNetworkError = 7,
    PayUnknown = 8,
};

struct PayResult {
    int type = 0;
    int code = PayUnknown;
    QString message;
    QString tradeNo;
    qint64 tradeStatusCode = -8888;
    QString tradeStatusMsg;

    static const QStringList& codeMsgArray();
    void setCode(int value);
    void clear();
    bool succeeded() const { return code == PaySucceeded; }
};

} // namespace app

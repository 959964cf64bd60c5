/*
 * Keeps a result's code and its fixed text in step by using the code as the index into one shared
 * list.
 */
#include "PayResult.h"

namespace app {

const QStringList& PayResult::codeMsgArray() {
    static const QStringList texts{
        QStringLiteral("获取支付参数成功"), QStringLiteral("获取支付参数失败"), QStringLiteral("支付成功"),
        QStringLiteral("支付结果签名验证失败"), QStringLiteral("支付正在处理"), QStringLiteral("支付失败"),
        QStringLiteral("您取消了支付"), QStringLiteral("网络出错"), QStringLiteral("未知错误"),
    };
    return texts;
}

void PayResult::setCode(int value) {
    code = value;
    // The cast turns -1 into a huge number, so one comparison rejects both ends and the old
    // message stays.
    if (unsigned(value) < unsigned(codeMsgArray().size())) message = codeMsgArray().at(value);
}

void PayResult::clear() {
    type = 0;
    setCode(PayUnknown);
    // setCode has just filled in the text of code 8, and a cleared result carries none.
    message.clear();
    tradeNo.clear();
    tradeStatusCode = -8888;
    tradeStatusMsg.clear();
}

} // namespace app

/*
 * Builds envelopes from dictionaries; those made on the device take the same path as back-end
 * replies, so their codes are read alike.
 */
#include "Result.h"

#include "DataTools.h"

namespace net {

ResultPtr Result::fromDict(const QVariantMap& dict) {
    return makeModel<Result>(dict);
}

void Result::initWithDict(const QVariantMap& dict) {
    ModelBase::initWithDict(dict);
    if (!DataTools::isEmpty(dict.value("code"))) m_code = dict.value("code");
    if (!DataTools::isEmpty(dict.value("flag"))) m_flag = dict.value("flag");
    if (!DataTools::isEmpty(dict.value("message"))) m_message = kit::stringValue(dict.value("message"));
    if (!DataTools::isEmpty(dict.value("errorInfo"))) m_errInfo = kit::stringValue(dict.value("errorInfo"));
    if (!DataTools::isEmpty(dict.value("patientId"))) m_patientId = dict.value("patientId");
}

QString Result::description() const {
    // One arg call fills all places at once, so a "%1" inside a message is not replaced.
    return QStringLiteral("\ncode:%1\nflag:%2\nmessage:%3\nerrorinfo:%4\n")
        .arg(kit::stringValue(m_code), kit::stringValue(m_flag), m_message, m_errInfo);
}

ResultPtr Result::failed() {
    // No flag is set, so flagValue reads 0 here; the code alone marks the failure.
    return fromDict({{"code", QStringLiteral("-8888")}, {"message", QStringLiteral("请求失败")}});
}

ResultPtr Result::cancelled() {
    return fromDict({{"code", QStringLiteral("-9999")}, {"errorInfo", QStringLiteral("请求取消")}});
}

} // namespace net

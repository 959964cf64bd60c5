#pragma once
// The reply envelope: code, flag and the texts of a back-end reply, or of a
// failure made on the device (-8888 failed, -9999 cancelled).

#include "ModelBase.h"

#include <QString>
#include <QVariant>

namespace net {

class Result;
using ResultPtr = std::shared_ptr<Result>;

class Result : public ModelBase {
public:
    static ResultPtr fromDict(const QVariantMap& dict);
    void initWithDict(const QVariantMap& dict) override;

    // The values as they arrived (text or number); absent when missing.
    QVariant code() const { return m_code; }
    QVariant flag() const { return m_flag; }
    QString message() const { return m_message; }
    QString errInfo() const { return m_errInfo; }
    QVariant patientId() const { return m_patientId; }

    void setCode(const QVariant& v) { m_code = v; }
    void setFlag(const QVariant& v) { m_flag = v; }
    void setMessage(const QString& v) { m_message = v; }
    void setErrInfo(const QString& v) { m_errInfo = v; }

    // Integer readings; a missing field reads 0.
    int codeValue() const { return kit::intValue(m_code); }
    int flagValue() const { return kit::intValue(m_flag); }
    // The readings of a possibly missing envelope: nil reads as code 0, flag 0.
    static int codeOf(const ResultPtr& r) { return r ? r->codeValue() : 0; }
    static int flagOf(const ResultPtr& r) { return r ? r->flagValue() : 0; }

    QString description() const;

    // Envelopes made on the device.
    static ResultPtr failed();      // {"code": "-8888", "message": "请求失败"}
    static ResultPtr cancelled();   // {"code": "-9999", "errorInfo": "请求取消"}

private:
    QVariant m_code;
    QVariant m_flag;
    QString m_message;
    QString m_errInfo;
    QVariant m_patientId;
};

} // namespace net

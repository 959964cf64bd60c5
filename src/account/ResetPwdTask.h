#pragma once
// Changes the signed-in account's password: {"oldPwd", "newPwd"}, both
// RSA-encrypted; the envelope and the raw reply, judged by the caller.

#include "net/TaskBase.h"

class ResetPwdTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/user/account/modifypassword.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

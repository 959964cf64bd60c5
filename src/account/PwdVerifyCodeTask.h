#pragma once
// Asks for a password-recovery SMS code; the reply only when the code is 0.

#include "net/TaskBase.h"

class PwdVerifyCodeTask : public net::TaskBase {
public:
    void pwdVerifyCodeTaskWithParams(const QVariantMap& params, Completion completion);
};

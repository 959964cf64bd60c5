#pragma once
// Sets a new password after recovery (mobile, SMS code, RSA-encrypted password); the reply only when
// the code is 0.

#include "net/TaskBase.h"

class ChangePwdTask : public net::TaskBase {
public:
    void changePwdTaskWithParams(const QVariantMap& params, Completion completion);
};

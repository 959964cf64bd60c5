#pragma once
// The check of a password-recovery SMS code; the reply only when the code is 0.

#include "net/TaskBase.h"

class CheckVerifictionCodeTask : public net::TaskBase {
public:
    void checkVerificationCodeTaskWithParams(const QVariantMap& params, Completion completion);
};

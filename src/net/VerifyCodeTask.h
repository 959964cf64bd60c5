#pragma once
// SMS-code requests of the account, patient and booking screens: envelope and
// reply when the code is 0, else envelope and nil.

#include "TaskBase.h"

namespace net {

class VerifyCodeTask : public TaskBase {
public:
    void verifyCodeTaskWithParams(const QVariantMap& params, Completion completion);
    void GetCodeTaskWithParams(const QVariantMap& params, Completion completion);
    void orderCheckCodeTaskWithParams(const QVariantMap& params, Completion completion);

private:
    void post(const QString& path, const QVariantMap& params, Completion completion);
};

} // namespace net

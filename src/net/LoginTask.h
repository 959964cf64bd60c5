#pragma once
// The login request: envelope and reply when code and flag are 0.

#include "TaskBase.h"

namespace net {

class LoginTask : public TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace net

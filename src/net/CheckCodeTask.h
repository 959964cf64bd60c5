#pragma once
// The SMS-code request of the session: envelope and reply (or error), untested.

#include "TaskBase.h"

namespace net {

class CheckCodeTask : public TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace net

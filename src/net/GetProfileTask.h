#pragma once
// The profile request: envelope and the account's Profile when code and flag are 0.

#include "TaskBase.h"

namespace net {

class GetProfileTask : public TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace net

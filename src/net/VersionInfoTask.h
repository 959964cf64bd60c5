#pragma once
// The version record of the app: envelope and VersionInfo when the code is 0.

#include "TaskBase.h"

namespace net {

class VersionInfoTask : public TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

} // namespace net

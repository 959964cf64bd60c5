#pragma once
// The campus-list request ("/hospital/subhospital/list.json" on the second
// client): a List of Branch items when the code is 0 and the reply is a
// dictionary.

#include "net/TaskBase.h"

namespace home {

class BranchTask : public net::TaskBase {
public:
    void branchTaskWithParams(const QVariantMap& params, Completion completion);
    void branchTaskWithNewParams(const QVariantMap& params, Completion completion) {
        branchTaskWithParams(params, std::move(completion));
    }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override {
        branchTaskWithParams(params, std::move(completion));
    }
};

} // namespace home

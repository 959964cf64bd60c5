#pragma once
// The check of a registration SMS code; keeps its request, so a new start cancels the running one. No
// data.

#include "net/TaskBase.h"

class CheckRegisterCodeTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

#pragma once
// Every change of the account's profile (real name, bound mobile, sex, health card): posts the
// caller's dictionary unchanged; envelope and raw reply, the callers judge them.

#include "net/TaskBase.h"

class UpdateProfileTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

#pragma once
// Registers a new account (login id, RSA-encrypted password, SMS code); envelope and raw reply.

#include "net/TaskBase.h"

class RegisterTask : public net::TaskBase {
public:
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

#pragma once
// The push module's one listener.

#include <memory>

class NBPush;
class NBPushModule;

class NBPushModuleDelegate {
public:
    virtual ~NBPushModuleDelegate() = default;
    virtual void nbPushModuleDidReceivePush(NBPushModule&, const std::shared_ptr<NBPush>&) {}
};

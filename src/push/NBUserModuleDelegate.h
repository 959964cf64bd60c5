/*
 * Hears the outcome of each login and logout answer, and of a remote login. The module holds it
 * weakly, has already set its new state when it calls, and holds no field lock meanwhile.
 */
#pragma once
// The login module's one listener. Every operation is optional.

#include <memory>

class NBResponse;
class NBUserModule;

class NBUserModuleDelegate {
public:
    virtual ~NBUserModuleDelegate() = default;
    virtual void nbUserModuleDidAuthenticate(NBUserModule&, const std::shared_ptr<NBResponse>&) {}
    virtual void nbUserModuleDidNotAuthenticate(NBUserModule&, const std::shared_ptr<NBResponse>&) {}
    virtual void nbUserModuleDidLoginOut(NBUserModule&, const std::shared_ptr<NBResponse>&) {}
    virtual void nbUserModuleDidNotLoginOut(NBUserModule&, const std::shared_ptr<NBResponse>&) {}
    virtual void nbUserModuleDidRemoteLogin(NBUserModule&) {}
};

#include "Routes.h"

#include "PushProtocol.h"

namespace sandbox {

void registerApiRoutes(ApiRoutes& routes) {
    registerHospitalApi(routes);
    registerCoreApi(routes);
}

void registerControlRoutes(HttpRoutes& routes) {
    registerSandboxControls(routes);
}

void registerPushProtocol(Sandbox& sandbox) {
    // The frame plumbing beats and acknowledges by itself; message types
    // get their handlers here.
    installPushProtocol(sandbox);
}

} // namespace sandbox

#include "Routes.h"

#include <QtGlobal>

namespace sandbox {

void registerApiRoutes(ApiRoutes& routes) {
    registerHospitalApi(routes);
}

void registerControlRoutes(HttpRoutes& routes) {
    registerSandboxControls(routes);
}

void registerPushProtocol(Sandbox& sandbox) {
    // The frame plumbing beats and acknowledges by itself; message types
    // get their handlers here.
    Q_UNUSED(sandbox);
}

} // namespace sandbox

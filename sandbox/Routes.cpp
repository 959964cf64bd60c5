/*
 * Walks one fixed list of areas and lets each add its routes to the table passed in; an area with
 * no function for that table is skipped.
 */
#include "Routes.h"

#include "Area.h"
#include "PushProtocol.h"

namespace sandbox {

const std::vector<Area>& areas() {
    // Built on the first call and shared afterwards. The order here is also the order in which
    // routes are registered and Sandbox::catchUp() runs.
    static const std::vector<Area> all = {
        sandboxControlArea(), serviceArea(), coreArea(), accountArea(), hospitalArea(), doctorsArea(), newsArea(),
        patientsArea(), ordersArea(), paymentArea(),
        triageArea(),
        recordsArea(),
        visitsArea(),
        extraSlotsArea(),
    };
    return all;
}

void registerApiRoutes(ApiRoutes& routes) {
    for (const Area& area : areas())
        if (area.api) area.api(routes);
}

void registerServiceRoutes(HttpRoutes& routes) {
    for (const Area& area : areas())
        if (area.services) area.services(routes);
}

void registerControlRoutes(HttpRoutes& routes) {
    for (const Area& area : areas())
        if (area.control) area.control(routes);
}

void registerPushProtocol(Sandbox& sandbox) {
    // The frame plumbing beats and acknowledges by itself; message types
    // get their handlers here.
    installPushProtocol(sandbox);
}

} // namespace sandbox

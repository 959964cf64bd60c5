#include "Routes.h"

namespace sandbox {

void registerApiRoutes(ApiRoutes& routes) {
    registerHospitalApi(routes);
}

} // namespace sandbox

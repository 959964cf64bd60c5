#pragma once
// Where the sandbox's routes are registered. Each area of the back-end
// keeps its handlers in a file of its own under api/ and adds one line to
// registerApiRoutes() (Routes.cpp).

namespace sandbox {

class ApiRoutes;
class HttpRoutes;
class Sandbox;

// The back-end's JSON API on the HTTPS port.
void registerApiRoutes(ApiRoutes& routes);
// Area registrations called by registerApiRoutes().
void registerHospitalApi(ApiRoutes& routes);
void registerCoreApi(ApiRoutes& routes);

// GET services beside the API on the HTTPS port (store lookup, nearby
// search); other GET paths are served from the seed's static folder.
void registerServiceRoutes(HttpRoutes& routes);

// The control port (tests and the demo only).
void registerControlRoutes(HttpRoutes& routes);
// Area registrations called by registerControlRoutes().
void registerSandboxControls(HttpRoutes& routes);

// The push protocol: PushServer::setHandler() for the message types and
// whatever else it needs of the sandbox (called once, after the routes).
void registerPushProtocol(Sandbox& sandbox);

} // namespace sandbox

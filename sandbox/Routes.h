#pragma once
// Where the sandbox's routes are registered: every area of areas() (Area.h)
// adds its API paths, GET services and control requests.

namespace sandbox {

class ApiRoutes;
class HttpRoutes;
class Sandbox;

// The back-end's JSON API on the HTTPS port.
void registerApiRoutes(ApiRoutes& routes);

// GET services beside the API on the HTTPS port (store lookup, nearby
// search); other GET paths are served from the seed's static folder.
void registerServiceRoutes(HttpRoutes& routes);

// The control port (tests and the demo only).
void registerControlRoutes(HttpRoutes& routes);

// The push protocol: PushServer::setHandler() for the message types and
// whatever else it needs of the sandbox (called once, after the routes).
void registerPushProtocol(Sandbox& sandbox);

} // namespace sandbox

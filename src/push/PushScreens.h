#pragma once
// The push subsystem's screens, registered by class name for the page list.

namespace kit {
class ViewControllerRegistry;
}

void registerPushScreens(kit::ViewControllerRegistry& registry);

#pragma once
// Screen classes the page list names, registered by class name. Classes of
// subsystems that are not built yet are served by the placeholder screen;
// each subsystem registers its own classes later under the same names,
// which replaces the placeholders.

namespace kit {
class ViewControllerRegistry;
}

namespace app {

void registerCoreScreens(kit::ViewControllerRegistry& registry);

} // namespace app

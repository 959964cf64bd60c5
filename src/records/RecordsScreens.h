#pragma once
// The medical-records subsystem's screens, registered by the class names the
// page list uses. The one place this subsystem's screens are made known.

namespace kit {
class ViewControllerRegistry;
}

void registerRecordsScreens(kit::ViewControllerRegistry& registry);

#pragma once
// The screen classes of home and hospital information, registered by the
// class names the page list uses.

namespace kit {
class ViewControllerRegistry;
}

void registerHomeScreens(kit::ViewControllerRegistry& registry);

#pragma once
// Every subsystem's screens, by the class names of the page list. A page
// whose class nobody registered opens the placeholder screen.
//
// A new subsystem adds one line to registerAppScreens() (AppScreens.cpp):
// the call of its own registerXxxScreens().

namespace kit {
class ViewControllerRegistry;
}

void registerAppScreens(kit::ViewControllerRegistry& registry);

#pragma once
// Registers the self-test and triage screens by the class names the page
// list gives them.

namespace kit {
class ViewControllerRegistry;
}

void registerTriageScreens(kit::ViewControllerRegistry& registry);

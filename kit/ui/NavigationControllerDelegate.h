#pragma once
// Told when a navigation stack has shown a screen (after its did-appear).

namespace kit {

class NavigationController;
class ViewController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShow(NavigationController&, ViewController&, bool animated) {}
    virtual void navigationControllerDidShow(NavigationController&, ViewController&, bool animated) {}
};

} // namespace kit

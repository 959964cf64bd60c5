#pragma once
// The payment and order screens: pay type, order placed, order lists, order
// detail and the extra-slot web pages.

namespace kit {
class ViewControllerRegistry;
}

void registerPaymentScreens(kit::ViewControllerRegistry& registry);

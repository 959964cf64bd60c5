/*
 * Makes the message detail screen available to the registry under its class name.
 */
#include "PushScreens.h"

#include "MessageDetailViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerPushScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<MessageDetailViewController>(QStringLiteral("MessageDetailViewController"));
}

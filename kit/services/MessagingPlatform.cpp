#include "MessagingPlatform.h"

namespace kit {

MessagingPlatform& MessagingPlatform::shared() {
    static MessagingPlatform platform;
    return platform;
}

bool MessagingPlatform::registerApp(const QString& appId) {
    if (appId.isEmpty()) return false;
    m_registered << appId;
    return true;
}

void MessagingPlatform::resetForTesting() {
    m_registered.clear();
    m_installed = false;
}

} // namespace kit

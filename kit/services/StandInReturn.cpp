#include "StandInReturn.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/IncomingURLChannel.h"

namespace kit {

void openURLInCallingApp(const QString& rawText, const QString& sourceApplication) {
    kit::async([rawText, sourceApplication] {
        IncomingURLChannel channel;
        if (channel.send(rawText, 1000)) return;
        Application::shared().handleIncomingURL(rawText, sourceApplication);
    });
}

} // namespace kit

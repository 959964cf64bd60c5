#include "StandInReturn.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/IncomingURLChannel.h"

namespace kit {

void openURLInCallingApp(const QString& rawText, const QString& sourceApplication) {
    kit::async([rawText, sourceApplication] {
        // The channel this instance listens on, whatever its name: a return
        // never goes to another instance that holds the default name.
        IncomingURLChannel* own = IncomingURLChannel::listeningInThisProcess();
        if (!own) {
            Application::shared().handleIncomingURL(rawText, sourceApplication);
            return;
        }
        own->send(rawText, [rawText, sourceApplication](bool delivered) {
            if (!delivered) Application::shared().handleIncomingURL(rawText, sourceApplication);
        });
    });
}

} // namespace kit

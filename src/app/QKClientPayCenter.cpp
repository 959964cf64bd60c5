#include "QKClientPayCenter.h"

#include "RawURL.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"

namespace app {

QKClientPayCenter* QKClientPayCenter::sharePayService() {
    static QKClientPayCenter* center = [] {
        auto* made = new QKClientPayCenter;
        kit::registerStateReset(kit::StateLayer::Features, "pay centre", [made] { made->resetForTesting(); });
        return made;
    }();
    return center;
}

void QKClientPayCenter::handleCallbackURL(const QString& url) {
    const RawURL parts(url);
    const QString messagingId = kit::Settings::string(QStringLiteral("wechatAppId"), QStringLiteral("wx51c7d2e08b4f9a63"));
    if (parts.host() == QLatin1String("safepay")) {
        m_handled << Handled{Route::WalletResult, url, RawURL::percentDecoded(parts.query())};
    } else if (parts.scheme() == messagingId) {
        m_handled << Handled{Route::MessagingPlatform, url, {}};
    } else {
        m_handled << Handled{Route::BankCardPlugin, url, {}};
    }
}

} // namespace app

#pragma once
// The payment centre: takes the URLs that payment apps hand back to the
// application and routes them by their form. Here it keeps what it routed;
// the booking subsystem's payment steps take the routes over.

#include <QList>
#include <QString>

namespace app {

class QKClientPayCenter {
public:
    enum class Route { WalletResult, MessagingPlatform, BankCardPlugin };
    struct Handled {
        Route route;
        QString url;      // the raw text as it came
        QString result;   // the wallet result (the query, percent-decoded)
    };

    static QKClientPayCenter* sharePayService();

    // Host "safepay": the wallet's result; scheme equal to the messaging
    // platform's application id: that platform's answer; anything else: the
    // bank-card plug-in's. Matching is exact and case-sensitive, on the raw
    // text.
    void handleCallbackURL(const QString& url);

    QList<Handled> handled() const { return m_handled; }
    void resetForTesting() { m_handled.clear(); }

private:
    QKClientPayCenter() = default;
    QList<Handled> m_handled;
};

} // namespace app

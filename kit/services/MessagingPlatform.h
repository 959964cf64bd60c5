#pragma once
// The messaging platform's SDK: the app registers its application id once,
// can ask whether the platform's own app is installed (no such app exists on
// the desktop: the setting "messagingAppInstalled", 1 for installed, which
// the demo sets; tests switch it), and sends payment requests. The platform
// checks a request as its real counterpart does before it shows its cashier
// over the app: partner id, prepay id, package, nonce (at most 32
// characters) and time stamp present, the merchant's signature ("sign") over
// "nonceStr", "package", "partnerId", "prepayId" and "timeStamp", sorted and
// written "key=value" joined by "&" (ProviderNotice::merchantSigned), and
// the prepay id a trade of that partner (ProviderNotice::lookUpTrade); a
// request that fails a check ends with -1 and no cashier. The platform then
// tells the merchant's back-end (signed, ProviderNotice channel "wxpay", the
// amount in fen) when the payment went through, whatever the back-end
// answers that, and goes back to the app by
// opening "<app id>://pay/?returnKey=&ret=<error code>". The app hands that
// URL to handleOpenURL(), which calls the receiver with the payment
// response.
//
// Error codes: 0 paid, -1 failed, -2 cancelled by the user, -3 sending
// failed, -4 authorisation denied, -5 not supported.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kit {

class PaymentCashier;

struct PayRequest {
    QString partnerId;
    QString prepayId;
    QString package;
    QString nonceStr;
    quint32 timeStamp = 0;
    QString sign;
};

struct PayResponse {
    int errCode = 0;
    QString returnKey;
};

class MessagingPlatform {
public:
    using Receiver = std::function<void(const PayResponse&)>;

    static MessagingPlatform& shared();
    bool registerApp(const QString& appId);
    QStringList registeredAppIds() const { return m_registered; }
    bool isAppInstalled() const;
    // Overrides the setting until the next reset.
    void setAppInstalled(bool installed) { m_installed = installed; }

    // Sends the request to the platform's app; false when it is not
    // installed or no app id is registered.
    bool sendPayRequest(const PayRequest& request);
    // A URL the platform opened into the app: true when it is one of the
    // platform's answers (a payment response goes to `receiver`).
    bool handleOpenURL(const QString& url, const Receiver& receiver);

    // --- tests and the demo ---
    bool hasPendingPayment() const { return m_pending; }
    PayRequest lastRequest() const { return m_request; }
    // Ends the waiting payment with `errCode` (0 tells the back-end first).
    void finish(int errCode);
    void setNotifiesBackend(bool notifies) { m_notifies = notifies; }
    void resetForTesting();

private:
    void deliver(int errCode);
    QStringList m_registered;
    std::optional<bool> m_installed;
    qint64 m_amount = 0;   // fen, as the platform holds the trade
    bool m_pending = false;
    bool m_notifies = true;
    PayRequest m_request;
    QPointer<PaymentCashier> m_cashier;
    int m_attempt = 0;
};

} // namespace kit

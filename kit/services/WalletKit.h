#pragma once
// The wallet payment kit. payOrder() takes the order string the merchant's
// back-end made, the scheme of the app to return to and a callback, and
// shows the wallet's cashier over the app, once the order string carries
// the merchant's signature over its content (ProviderNotice::merchantSigned)
// and a trade and amount; otherwise the payment fails (4000) without one. When the wallet's own app is
// installed it answers like that app: by opening
// "<scheme>://safepay/?<result text, percent-encoded>"; otherwise the kit
// paid inside its own page and calls the callback (on a later turn) with a
// result dictionary {"resultStatus", "memo", "result"}.
//
// A paid result's "result" is the order's content with success="true",
// signed RSA-SHA1 by the wallet's key (the setting "payProviderKeyFile");
// before it says "paid" the wallet tells the merchant's back-end, signed
// (ProviderNotice, channel "alipay"), and says it whatever the back-end
// answered: the money was taken, and a notice the back-end refused is told
// again (NoticeOutbox) until it takes it. Results come in the JSON layout or the
// older "key={value};" layout.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace kit {

class PaymentCashier;

class WalletKit {
public:
    using Callback = std::function<void(const QVariant& result)>;
    enum class Layout { Json, Legacy };
    enum class Outcome {
        Paid,            // 9000, signed
        Tampered,        // 9000 whose signed text was changed after signing
        Unsigned,        // 9000 without a signature
        Processing,      // 8000
        Failed,          // 4000
        Cancelled,       // 6001
        NetworkError,    // 6002
        UnknownStatus,   // a status of no meaning (1234)
        NoQuery,         // "<scheme>://safepay/" without a result (URL only)
    };

    static WalletKit& shared();

    void payOrder(const QString& orderString, const QString& fromScheme, Callback callback);

    // The wallet's own app: answers by URL when installed (default), by the
    // callback when not.
    void setAppInstalled(bool installed) { m_appInstalled = installed; }
    bool isAppInstalled() const { return m_appInstalled; }
    void setResultLayout(Layout layout) { m_layout = layout; }
    // Whether "确认支付" tells the back-end first (default yes).
    void setNotifiesBackend(bool notifies) { m_notifies = notifies; }

    // The payment waiting in the cashier, and ending it as the cashier's
    // buttons would, or with any outcome.
    bool hasPendingPayment() const;
    void finish(Outcome outcome);
    QString lastOrderString() const { return m_orderString; }
    // The result text the wallet gives for `outcome` of `orderString` in
    // `layout` (what the URL carries, before its percent-encoding). These
    // two sign where they are called, reading the key from disk (tests); the
    // kit itself signs on a worker and passes the signature in.
    static QString resultText(const QString& orderString, Outcome outcome, Layout layout);
    static QString resultText(const QString& orderString, Outcome outcome, Layout layout, const QString& signature);
    static QVariantMap resultDictionary(const QString& orderString, Outcome outcome);
    static QVariantMap resultDictionary(const QString& orderString, Outcome outcome, const QString& signature);

    void resetForTesting();

private:
    WalletKit() = default;
    void deliver(Outcome outcome);
    void answer(Outcome outcome, const QString& signature);
    void paid();

    QString m_orderString;
    QString m_scheme;
    Callback m_callback;
    QPointer<PaymentCashier> m_cashier;
    bool m_pending = false;
    bool m_appInstalled = true;
    bool m_notifies = true;
    Layout m_layout = Layout::Json;
    int m_attempt = 0;
};

} // namespace kit

/*
 * Runs one payment at a time as a chain of callbacks: sendPayRequest checks the request, looks up
 * the trade and shows the cashier, finish sends the notice for a paid one, and deliver opens the
 * answer's URL, which handleOpenURL parses for the receiver. m_attempt rises with each accepted
 * request and each reset, so callbacks of an earlier payment drop out. m_pending holds from the
 * request until its answer is delivered. An app id must be registered first, or the request is
 * refused.
 */
#include "MessagingPlatform.h"

#include "PaymentCashier.h"
#include "NoticeOutbox.h"
#include "ProviderNotice.h"
#include "StandInReturn.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

#include <QUrlQuery>

namespace kit {

namespace {

// The checks the platform makes on the request before its cashier.
bool requestWellFormed(const PayRequest& r) {
    if (r.partnerId.isEmpty() || r.prepayId.isEmpty() || r.package.isEmpty() || r.nonceStr.isEmpty()) return false;
    if (r.nonceStr.size() > 32 || r.timeStamp == 0) return false;
    // Values go in without escaping, so the signer has to build exactly the same bytes.
    const QByteArray text = QStringLiteral("nonceStr=%1&package=%2&partnerId=%3&prepayId=%4&timeStamp=%5")
                                .arg(r.nonceStr, r.package, r.partnerId, r.prepayId)
                                .arg(r.timeStamp)
                                .toUtf8();
    return ProviderNotice::merchantSigned(text, r.sign);
}

} // namespace

MessagingPlatform& MessagingPlatform::shared() {
    // Never deleted, so the pointer captured by the reset callback stays valid until the process
    // ends.
    static MessagingPlatform* platform = [] {
        auto* made = new MessagingPlatform;
        registerStateReset(StateLayer::Features, "messaging platform", [made] { made->resetForTesting(); });
        return made;
    }();
    return *platform;
}

bool MessagingPlatform::registerApp(const QString& appId) {
    if (appId.isEmpty()) return false;
    if (!m_registered.contains(appId)) m_registered << appId;
    return true;
}

bool MessagingPlatform::isAppInstalled() const {
    // Tests whether an override exists, not its value, so an override of false also beats the
    // setting.
    if (m_installed) return *m_installed;
    return Settings::integer(QStringLiteral("messagingAppInstalled")) != 0;
}

void MessagingPlatform::resetForTesting() {
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    m_registered.clear();
    m_installed.reset();
    m_amount = 0;
    m_pending = false;
    m_notifies = true;
    m_request = {};
    // Raised, not zeroed: a lookup or notice still under way holds an old number that must not
    // match a later payment.
    ++m_attempt;
}

bool MessagingPlatform::sendPayRequest(const PayRequest& request) {
    if (!isAppInstalled() || m_registered.isEmpty()) return false;
    // A new request replaces a waiting one; the raised attempt number makes later callbacks of the
    // old one return early.
    if (m_cashier) m_cashier->close();
    ++m_attempt;
    m_request = request;
    m_amount = 0;
    m_pending = true;
    const int attempt = m_attempt;
    if (!requestWellFormed(request)) {
        // True only means the request was taken. The failure follows through the URL on a later
        // turn, as long as no reset or newer request has come between.
        kit::async([this, attempt] {
            if (attempt == m_attempt && m_pending) deliver(-1);
        });
        return true;
    }
    ProviderNotice::lookUpTrade(QStringLiteral("wxpay"), request.prepayId, [this, attempt](const std::optional<QVariantMap>& trade) {
        if (attempt != m_attempt || !m_pending) return;
        // An unknown trade and one that belongs to another partner end alike, before a cashier
        // appears.
        if (!trade || kit::stringValue(trade->value(QStringLiteral("partnerId"))) != m_request.partnerId) {
            deliver(-1);
            return;
        }
        // The request carries no amount, so the sum shown and reported is the one held with the
        // trade.
        m_amount = kit::longLongValue(trade->value(QStringLiteral("amount")));
        m_cashier = PaymentCashier::present(QStringLiteral("微信支付"),
                                            QStringLiteral("¥%1  订单 %2").arg(ProviderNotice::yuanText(m_amount), m_request.prepayId),
                                            nullptr, [this, attempt](PaymentCashier::Choice choice) {
                                                if (attempt != m_attempt) return;
                                                // Cleared before finish runs, so finish does not
                                                // close a cashier that has already answered.
                                                m_cashier = nullptr;
                                                switch (choice) {
                                                case PaymentCashier::Choice::Pay: finish(0); break;
                                                case PaymentCashier::Choice::Cancel: finish(-2); break;
                                                case PaymentCashier::Choice::Fail: finish(-1); break;
                                                }
                                            });
    });
    return true;
}

void MessagingPlatform::finish(int errCode) {
    if (!m_pending) return;
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    // Failures and cancellations skip the back-end and go straight to the app.
    if (errCode != 0 || !m_notifies) {
        deliver(errCode);
        return;
    }
    const int attempt = m_attempt;
    const QString transactionId = ProviderNotice::newTradeNumber(QStringLiteral("42"), 26);   // one payment the platform took
    const QMap<QString, QString> fields{
        {QStringLiteral("transaction_id"), transactionId},
        {QStringLiteral("prepay_id"), m_request.prepayId},
        {QStringLiteral("partner_id"), m_request.partnerId},
        {QStringLiteral("result_code"), QStringLiteral("SUCCESS")},
        {QStringLiteral("nonce_str"), m_request.nonceStr},
        {QStringLiteral("total_fee"), QString::number(m_amount)},
    };
    // Paid whatever the back-end answers: the notice is told again until
    // the back-end takes it.
    NoticeOutbox::shared().send(QStringLiteral("wxpay"), m_request.prepayId, transactionId, m_amount, fields,
                                [this, attempt](bool) {
        // m_pending stays true while the notice is out; a reset or new request in that time
        // changes m_attempt and drops this answer.
        if (attempt != m_attempt) return;
        deliver(0);
    });
}

void MessagingPlatform::deliver(int errCode) {
    // Cleared before the URL opens, so that a request the app makes while handling the answer
    // would keep its own pending mark.
    m_pending = false;
    const QString appId = m_registered.isEmpty() ? QString() : m_registered.first();
    openURLInCallingApp(appId + QStringLiteral("://pay/?returnKey=&ret=") + QString::number(errCode),
                        QStringLiteral("messaging"));
}

bool MessagingPlatform::handleOpenURL(const QString& url, const Receiver& receiver) {
    const qsizetype colon = url.indexOf(QStringLiteral("://"));
    // Rejects URLs with no scheme or an empty one, and schemes that are not a registered app id.
    if (colon <= 0 || !m_registered.contains(url.left(colon))) return false;
    const QString rest = url.mid(colon + 3);
    if (!rest.startsWith(QLatin1String("pay/")) && rest != QLatin1String("pay")) return true;   // not a payment answer
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    const QUrlQuery query(q < 0 ? QString() : rest.mid(q + 1));
    bool ok = false;
    const int code = query.queryItemValue(QStringLiteral("ret")).toInt(&ok);
    // toInt gives 0 when it fails, which would read as paid, so a missing or non-numeric code
    // never reaches the receiver.
    if (!ok) return true;
    PayResponse response;
    response.errCode = code;
    response.returnKey = query.queryItemValue(QStringLiteral("returnKey"));
    if (receiver) receiver(response);
    return true;
}

} // namespace kit

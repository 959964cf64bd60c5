/*
 * Runs one bank-card payment at a time. startPay() looks the number up and shows the cashier,
 * finish() turns the choice into a result code, and deliver() opens the return URL that
 * handlePaymentResult() later takes apart. The lookup, the cashier and the back-end notice answer
 * through callbacks, so each carries the attempt number it started under and does nothing once a
 * newer payment or a reset has raised m_attempt.
 */
#include "BankCardPlugin.h"

#include "PaymentCashier.h"
#include "NoticeOutbox.h"
#include "ProviderNotice.h"
#include "StandInReturn.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace kit {

BankCardPlugin& BankCardPlugin::shared() {
    // Made on first use and never deleted; registering the reset inside the initialiser makes it
    // happen exactly once.
    static BankCardPlugin* plugin = [] {
        auto* made = new BankCardPlugin;
        registerStateReset(StateLayer::Features, "bank-card plug-in", [made] { made->resetForTesting(); });
        return made;
    }();
    return *plugin;
}

void BankCardPlugin::resetForTesting() {
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    m_tn.clear();
    m_scheme.clear();
    m_mode.clear();
    m_over = nullptr;
    m_pending = false;
    m_notifies = true;
    m_amount = 0;
    // Raised, not zeroed: a callback still on its way from before the reset could otherwise match
    // a later attempt's number.
    ++m_attempt;
}

bool BankCardPlugin::startPay(const QString& tn, const QString& scheme, const QString& mode, QWidget* over) {
    if (tn.isEmpty() || scheme.isEmpty()) return false;
    if (m_cashier) m_cashier->close();
    ++m_attempt;
    m_tn = tn;
    m_scheme = scheme;
    m_mode = mode;
    m_over = over;
    m_amount = 0;
    m_pending = true;
    const int attempt = m_attempt;
    // The screen may be destroyed before the lookup answers; the guarded pointer then gives null
    // instead of a dangling address.
    QPointer<QWidget> presenter(over);
    ProviderNotice::lookUpTrade(QStringLiteral("unionpay"), tn, [this, attempt, presenter](const std::optional<QVariantMap>& trade) {
        // The attempt number alone is not enough: finish() can end this same payment during the
        // lookup, which clears m_pending but leaves the number as it was.
        if (attempt != m_attempt || !m_pending) return;
        // A number the provider did not issue, or issued for the other mode.
        if (!trade || kit::stringValue(trade->value(QStringLiteral("mode"))) != m_mode) {
            deliver(QStringLiteral("fail"));
            return;
        }
        m_amount = kit::longLongValue(trade->value(QStringLiteral("amount")));
        m_cashier = PaymentCashier::present(QStringLiteral("银联在线支付"),
                                            QStringLiteral("¥%1  交易号 %2").arg(ProviderNotice::yuanText(m_amount), m_tn),
                                            presenter.data(), [this, attempt](PaymentCashier::Choice choice) {
                                                if (attempt != m_attempt) return;
                                                // Cleared first so that finish() does not close the
                                                // cashier that is just reporting its choice.
                                                m_cashier = nullptr;
                                                switch (choice) {
                                                case PaymentCashier::Choice::Pay: finish(QStringLiteral("success")); break;
                                                case PaymentCashier::Choice::Cancel: finish(QStringLiteral("cancel")); break;
                                                case PaymentCashier::Choice::Fail: finish(QStringLiteral("fail")); break;
                                                }
                                            });
    });
    return true;
}

void BankCardPlugin::finish(const QString& code) {
    if (!m_pending) return;
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    // Only a success with notices switched on goes through the outbox; every other outcome returns
    // to the app at once.
    if (code != QLatin1String("success") || !m_notifies) {
        deliver(code);
        return;
    }
    // The payment stays pending until the outbox answers, so a new startPay() or a reset in
    // between makes that answer stale.
    const int attempt = m_attempt;
    const QString queryId = ProviderNotice::newTradeNumber(QString(), 21);   // one payment the provider took
    const QMap<QString, QString> fields{
        {QStringLiteral("queryId"), queryId},
        {QStringLiteral("tn"), m_tn},
        {QStringLiteral("respCode"), QStringLiteral("00")},
        {QStringLiteral("txnAmt"), QString::number(m_amount)},
    };
    // Paid whatever the back-end answers: the notice is told again until
    // the back-end takes it.
    NoticeOutbox::shared().send(QStringLiteral("unionpay"), m_tn, queryId, m_amount, fields, [this, attempt](bool) {
        if (attempt != m_attempt) return;
        deliver(QStringLiteral("success"));
    });
}

void BankCardPlugin::deliver(const QString& code) {
    m_pending = false;
    // Encoding keeps a reserved character in a value from splitting the query: a tn of "a&b"
    // travels as "a%26b", and handlePaymentResult() decodes it again.
    openURLInCallingApp(m_scheme + QStringLiteral("://uppayresult?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code))
                            + QStringLiteral("&tn=") + QString::fromLatin1(QUrl::toPercentEncoding(m_tn)),
                        QStringLiteral("bankcard"));
}

bool BankCardPlugin::handlePaymentResult(const QString& url, const Completion& completion) {
    const qsizetype colon = url.indexOf(QStringLiteral("://"));
    if (colon <= 0) return false;
    QString rest = url.mid(colon + 3);
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    const QString host = q < 0 ? rest : rest.left(q);
    if (host != QLatin1String("uppayresult") && host != QLatin1String("uppayresult/")) return false;
    const QUrlQuery query(q < 0 ? QString() : rest.mid(q + 1));
    // A code is required, but a missing tn only leaves result.tn empty.
    if (!query.hasQueryItem(QStringLiteral("code"))) return false;
    Result result;
    result.code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    result.tn = query.queryItemValue(QStringLiteral("tn"), QUrl::FullyDecoded);
    if (completion) completion(result);
    return true;
}

} // namespace kit

/*
 * Plays the wallet's side of a payment, one order at a time. payOrder() stores the order and later
 * checks it and shows the cashier; the choice made there, or finish(), leads to paid() or
 * deliver(). paid() can first put a notice in the outbox, deliver() gets a signature where the
 * outcome needs one, and answer() sends the result by URL or callback. The steps run on separate
 * turns and share the members, so each captures m_attempt and gives up if a newer order or a reset
 * has changed it.
 */
#include "WalletKit.h"

#include "NoticeOutbox.h"
#include "PaymentCashier.h"
#include "ProviderNotice.h"
#include "StandInReturn.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace kit {

namespace {

// Gives the text between the quotes of the first key="value" pair, or an empty string when the key
// is missing or its value is empty. The key must follow the start or "&", so asking for "fee"
// doesn't match inside total_fee="30.00".
QString quotedField(const QString& text, const QString& key) {
    const QRegularExpression re(QStringLiteral("(?:^|&)") + QRegularExpression::escape(key) + QStringLiteral("=\"([^\"]*)\""));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The order's content without the merchant's own signature.
QString contentOf(const QString& orderString) {
    QStringList kept;
    // The kept pairs stay in their given order and quoting, because the signature covers that
    // exact text; sorting them would make it fail to verify.
    for (const QString& pair : orderString.split(QLatin1Char('&'))) {
        if (pair.startsWith(QLatin1String("sign=")) || pair.startsWith(QLatin1String("sign_type="))) continue;
        kept << pair;
    }
    return kept.join(QLatin1Char('&'));
}

// Three outcomes share 9000: the caller can tell them apart only by checking the signature in the
// result, not by the status.
QString statusOf(WalletKit::Outcome outcome) {
    switch (outcome) {
    case WalletKit::Outcome::Paid:
    case WalletKit::Outcome::Tampered:
    case WalletKit::Outcome::Unsigned: return QStringLiteral("9000");
    case WalletKit::Outcome::Processing: return QStringLiteral("8000");
    case WalletKit::Outcome::Failed: return QStringLiteral("4000");
    case WalletKit::Outcome::Cancelled: return QStringLiteral("6001");
    case WalletKit::Outcome::NetworkError: return QStringLiteral("6002");
    case WalletKit::Outcome::UnknownStatus: return QStringLiteral("1234");
    case WalletKit::Outcome::NoQuery: return {};
    }
    return {};
}

QString memoOf(const QString& status) {
    if (status == QLatin1String("9000")) return QString();
    if (status == QLatin1String("6001")) return QStringLiteral("用户中途取消");
    if (status == QLatin1String("4000")) return QStringLiteral("订单支付失败");
    if (status == QLatin1String("8000")) return QStringLiteral("正在处理中");
    if (status == QLatin1String("6002")) return QStringLiteral("网络连接出错");
    return QStringLiteral("未知状态");
}

// What the wallet checks of an order string before it shows its cashier:
// the merchant's signature over the content, and the trade and amount it
// is to pay.
bool merchantOrderValid(const QString& orderString) {
    if (quotedField(orderString, QStringLiteral("sign_type")) != QLatin1String("RSA")) return false;
    if (quotedField(orderString, QStringLiteral("out_trade_no")).isEmpty()) return false;
    // "30", "30.5" and "30.00" pass; "30.", ".5" and "-1" don't. The limit of ten whole digits
    // also keeps the fen computed in paid() well within qint64.
    static const QRegularExpression amount(QStringLiteral("^\\d{1,10}(\\.\\d{1,2})?$"));
    if (!amount.match(quotedField(orderString, QStringLiteral("total_fee"))).hasMatch()) return false;
    // The order carries the signature percent-encoded, while merchantSigned() takes plain Base64.
    const QString signature = QUrl::fromPercentEncoding(quotedField(orderString, QStringLiteral("sign")).toLatin1());
    return ProviderNotice::merchantSigned(contentOf(orderString).toUtf8(), signature);
}

// What the wallet signs for a paid result: the order's content with success.
QString paidContent(const QString& orderString) { return contentOf(orderString) + QStringLiteral("&success=\"true\""); }

bool isSigned(WalletKit::Outcome outcome) {
    return outcome == WalletKit::Outcome::Paid || outcome == WalletKit::Outcome::Tampered;
}

QString signInPlace(const QString& orderString, WalletKit::Outcome outcome) {
    if (!isSigned(outcome)) return {};
    return ProviderNotice::sign(paidContent(orderString).toUtf8(), Settings::string(QStringLiteral("payProviderKeyFile")));
}

// The "result" of a 9000 answer: the content as signed (changed after
// signing when tampered), and the signature when there is one.
QString resultOf(const QString& orderString, WalletKit::Outcome outcome, const QString& signature, bool signFirst) {
    QString result = paidContent(orderString);
    // The signature was made over paidContent() alone, so this extra pair makes the text differ
    // from what was signed.
    if (outcome == WalletKit::Outcome::Tampered) result += QStringLiteral("&total_fee=\"0.01\"");
    // An outcome that isn't signed and a key that couldn't be read both end here, with neither
    // sign nor sign_type in the result.
    if (signature.isEmpty()) return result;
    // With signFirst true, sign_type comes before sign; otherwise it comes after.
    if (signFirst) return result + QStringLiteral("&sign_type=\"RSA\"&sign=\"") + signature + QLatin1Char('"');
    return result + QStringLiteral("&sign=\"") + signature + QStringLiteral("\"&sign_type=\"RSA\"");
}

} // namespace

WalletKit& WalletKit::shared() {
    // Made on first use and never deleted; the initializer runs once, so the reset is registered
    // once too.
    static WalletKit* kit = [] {
        auto* made = new WalletKit;
        registerStateReset(StateLayer::Features, "wallet kit", [made] { made->resetForTesting(); });
        return made;
    }();
    return *kit;
}

void WalletKit::resetForTesting() {
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    m_pending = false;
    m_callback = nullptr;
    m_orderString.clear();
    m_scheme.clear();
    m_appInstalled = true;
    m_notifies = true;
    m_layout = Layout::Json;
    // Raised rather than set back to zero, so steps still queued for an earlier payment can't
    // match the number of a later one.
    ++m_attempt;
}

bool WalletKit::hasPendingPayment() const { return m_pending; }

void WalletKit::payOrder(const QString& orderString, const QString& fromScheme, Callback callback) {
    // A new order replaces one in progress: its cashier closes, and the raised attempt number
    // silences its remaining steps, so they no longer report an outcome.
    if (m_cashier) m_cashier->close();
    ++m_attempt;
    m_orderString = orderString;
    m_scheme = fromScheme;
    m_callback = std::move(callback);
    m_pending = true;
    const QString subject = quotedField(orderString, QStringLiteral("subject"));
    const QString fee = quotedField(orderString, QStringLiteral("total_fee"));
    const int attempt = m_attempt;
    // The cashier shows on a later turn: the kit never answers inside the call.
    kit::async([this, attempt, subject, fee] {
        // finish() may have ended the payment before this turn came. That leaves m_attempt
        // unchanged, so m_pending is checked as well.
        if (attempt != m_attempt || !m_pending) return;
        // An order the merchant did not sign as it stands is not paid.
        if (!merchantOrderValid(m_orderString)) {
            deliver(Outcome::Failed);
            return;
        }
        m_cashier = PaymentCashier::present(QStringLiteral("钱包收银台"),
                                         subject + (fee.isEmpty() ? QString() : QStringLiteral("  ¥") + fee), nullptr,
                                         [this, attempt](PaymentCashier::Choice choice) {
                                             if (attempt != m_attempt) return;
                                             m_cashier = nullptr;
                                             switch (choice) {
                                             case PaymentCashier::Choice::Pay: paid(); break;
                                             case PaymentCashier::Choice::Cancel: deliver(Outcome::Cancelled); break;
                                             case PaymentCashier::Choice::Fail: deliver(Outcome::Failed); break;
                                             }
                                         });
    });
}

// Reports a payment as paid, after the outbox has called back when notices are on. m_pending stays
// true during that wait, since only deliver() clears it.
void WalletKit::paid() {
    if (!m_notifies) {
        deliver(Outcome::Paid);
        return;
    }
    const int attempt = m_attempt;
    const QString tradeKey = quotedField(m_orderString, QStringLiteral("out_trade_no"));
    const QString fee = quotedField(m_orderString, QStringLiteral("total_fee"));
    // Drawn once, before the hand-over, so the fields carry the same number however often the
    // notice is repeated.
    const QString tradeNo = ProviderNotice::newTradeNumber(QStringLiteral("W"), 20);   // one payment the wallet took
    const QMap<QString, QString> fields{
        {QStringLiteral("out_trade_no"), tradeKey},
        {QStringLiteral("total_fee"), fee},
        {QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS")},
        {QStringLiteral("trade_no"), tradeNo},
    };
    const QStringList yuan = fee.split(QLatin1Char('.'));
    // Whole numbers avoid floating-point rounding. "30.5" gives 30 * 100 plus "5" padded to "50",
    // so 3050; without the padding it would be 3005. "30" has no second part, which pads to "00"
    // and gives 3000.
    const qint64 fen = yuan.value(0).toLongLong() * 100 + yuan.value(1).leftJustified(2, QLatin1Char('0')).left(2).toLongLong();
    // The money is taken whatever the back-end answers: the notice is told
    // again until the back-end takes it.
    NoticeOutbox::shared().send(QStringLiteral("alipay"), tradeKey, tradeNo, fen, fields, [this, attempt](bool) {
        if (attempt != m_attempt) return;
        deliver(Outcome::Paid);
    });
}

// Does nothing without a pending payment. Only Paid goes through paid(); Tampered and Unsigned
// also report 9000 but go straight to deliver(), so no notice is sent for them.
void WalletKit::finish(Outcome outcome) {
    if (!m_pending) return;
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    if (outcome == Outcome::Paid) paid();
    else deliver(outcome);
}

QString WalletKit::resultText(const QString& orderString, Outcome outcome, Layout layout) {
    return resultText(orderString, outcome, layout, signInPlace(orderString, outcome));
}

QString WalletKit::resultText(const QString& orderString, Outcome outcome, Layout layout, const QString& signature) {
    // The empty text makes answer() leave the query off the URL.
    if (outcome == Outcome::NoQuery) return {};
    const QString status = statusOf(outcome);
    QString result;
    if (status == QLatin1String("9000")) result = resultOf(orderString, outcome, signature, layout == Layout::Json);
    // One arg() call fills the three places in a single pass. Chained calls would also replace a
    // "%2" that came in with the order, as in an escaped "%2F".
    if (layout == Layout::Legacy)
        return QStringLiteral("resultStatus={%1};memo={%2};result={%3}").arg(status, memoOf(status), result);
    QJsonObject memo{{QStringLiteral("ResultStatus"), status}, {QStringLiteral("memo"), memoOf(status)},
                     {QStringLiteral("result"), result}};
    // The JSON layout carries the result twice, inside "memo" and at the top level.
    QJsonObject top{{QStringLiteral("memo"), memo}, {QStringLiteral("result"), result}};
    return QString::fromUtf8(QJsonDocument(top).toJson(QJsonDocument::Compact));
}

QVariantMap WalletKit::resultDictionary(const QString& orderString, Outcome outcome) {
    return resultDictionary(orderString, outcome, signInPlace(orderString, outcome));
}

QVariantMap WalletKit::resultDictionary(const QString& orderString, Outcome outcome, const QString& signature) {
    const QString status = statusOf(outcome);
    QString result;
    // The dictionary puts sign_type before sign whatever layout is set.
    if (status == QLatin1String("9000")) result = resultOf(orderString, outcome, signature, true);
    return {{QStringLiteral("resultStatus"), status}, {QStringLiteral("memo"), memoOf(status)},
            {QStringLiteral("result"), result}};
}

void WalletKit::deliver(Outcome outcome) {
    // Cleared before signing starts, so a second finish() can't end the same payment again while
    // the worker runs.
    m_pending = false;
    if (!isSigned(outcome)) {
        answer(outcome, QString());
        return;
    }
    // The key is read on a worker; the answer goes out when it is signed.
    const int attempt = m_attempt;
    ProviderNotice::signOnWorker(paidContent(m_orderString).toUtf8(), Settings::string(QStringLiteral("payProviderKeyFile")),
                                 [this, attempt, outcome](const QString& signature) {
                                     if (attempt != m_attempt) return;
                                     answer(outcome, signature);
                                 });
}

void WalletKit::answer(Outcome outcome, const QString& signature) {
    if (m_appInstalled) {
        const QString text = resultText(m_orderString, outcome, m_layout, signature);
        QString url = m_scheme + QStringLiteral("://safepay/");
        // The whole text is escaped, so its own "&", "=" and quotes can't be read as parts of the
        // URL.
        if (!text.isEmpty()) url += QLatin1Char('?') + QString::fromLatin1(QUrl::toPercentEncoding(text));
        openURLInCallingApp(url, QStringLiteral("wallet"));
        return;
    }
    // The callback has no counterpart to a URL without a query, so it gets status 1234 instead.
    if (outcome == Outcome::NoQuery) outcome = Outcome::UnknownStatus;
    const QVariantMap dictionary = resultDictionary(m_orderString, outcome, signature);
    // The queued call holds its own copy, since a new order or a reset may replace m_callback
    // before it runs.
    Callback callback = m_callback;
    kit::async([callback, dictionary] { if (callback) callback(dictionary); });
}

} // namespace kit

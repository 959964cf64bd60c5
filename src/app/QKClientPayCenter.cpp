/*
 * Takes one payment attempt at a time from an order number to a single completion call. payOrderNo
 * raises the attempt number and looks for a note on the order; a channel path then fetches the pay
 * parameters and passes them to its kit. The outcome returns through walletCallback or
 * handleCallbackURL, and a reported success still has to pass confirmPaid. The steps share
 * m_result, m_completion, m_waiting and m_attempt: a reply that captured an older attempt number
 * is dropped, and so is an outcome for a channel that is not being waited for.
 */
#include "QKClientPayCenter.h"

#include "PayParamTask.h"
#include "RawURL.h"
#include "WalletResult.h"

#include "net/VantoroHttpClient.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"
#include "kit/services/BankCardPlugin.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/services/NoticeOutbox.h"
#include "kit/services/WalletKit.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/View.h"

#include <QPointer>

namespace app {

namespace {

QString appScheme() { return kit::Settings::string(QStringLiteral("urlScheme"), QStringLiteral("qermotVantoroSolmereBrackwell")); }
QString messagingAppId() { return kit::Settings::string(QStringLiteral("wechatAppId"), QStringLiteral("wx51c7d2e08b4f9a63")); }

// A reply that is not a map counts as a failure even when the result reads zero, so callers can go
// on to toMap() without another check.
bool paramsSucceeded(const net::ResultPtr& result, const QVariant& reply) {
    return net::TaskBase::codeAndFlagZero(result) && kit::isMap(reply);
}

// Folds a missing key and an explicit null into an invalid QVariant, so that isValid() is the one
// test needed for both. An empty string still comes through as valid.
QVariant present(const QVariantMap& reply, const char* key) {
    const QVariant v = reply.value(QLatin1String(key));
    return kit::isAbsent(v) || kit::isNull(v) ? QVariant() : v;
}

// Accepts a view controller, whose view is used, or a widget directly. An absent parameter or an
// object of another kind ends as nullptr.
QWidget* presenterOf(const QVariant& value) {
    QObject* object = value.value<QObject*>();
    if (auto* controller = qobject_cast<kit::ViewController*>(object)) return controller->view();
    return qobject_cast<QWidget*>(object);
}

} // namespace

QKClientPayCenter::QKClientPayCenter() { m_result.clear(); }

QKClientPayCenter* QKClientPayCenter::sharePayService() {
    static QKClientPayCenter* center = [] {
        // The centre is not deleted after this, which lets the reset hook and the reply callbacks
        // hold a plain pointer to it.
        auto* made = new QKClientPayCenter;
        kit::registerStateReset(kit::StateLayer::Features, "pay centre", [made] { made->resetForTesting(); });
        return made;
    }();
    return center;
}

void QKClientPayCenter::resetForTesting() {
    // Done first, so that a reply still under way already finds a newer attempt number when the
    // task is dropped.
    clearLastTrade();
    m_paramTask.reset();
    m_handled.clear();
}

// The match is exact and case-sensitive: "alipay" gives 1, while "Alipay", an unknown word or a
// value that is not text gives PayTypeNone.
int QKClientPayCenter::payTypeWithString(const QVariant& key) {
    if (!kit::isText(key)) return PayTypeNone;
    const QString text = key.toString();
    if (text == QLatin1String("alipay")) return PayTypeAlipay;
    if (text == QLatin1String("wxpay")) return PayTypeWxpay;
    if (text == QLatin1String("unionpay")) return PayTypeUnionpay;
    return PayTypeNone;
}

QString QKClientPayCenter::payTitleWithString(const QString& key) {
    if (key == QLatin1String("alipay")) return QStringLiteral("支付宝");
    if (key == QLatin1String("wxpay")) return QStringLiteral("微信");
    if (key == QLatin1String("unionpay")) return QStringLiteral("银联");
    // An unknown key is returned unchanged and so serves as its own title.
    return key;
}

void QKClientPayCenter::clearLastTrade() {
    m_result.clear();
    m_completion = nullptr;
    m_waiting = Channel::None;
    m_tn.clear();
    m_prepayId.clear();
    // Makes the callbacks of the former attempt stale. If attempt 4 is waiting for its parameters
    // and a new payment starts, the number becomes 5; the late reply compares its captured 4 with
    // 5 and returns.
    ++m_attempt;
}

void QKClientPayCenter::finishedCurrentTradePay() {
    // Delivered once: the attempt ends with its first outcome.
    PayCompletion completion = std::move(m_completion);
    // A moved-from std::function has no guaranteed value, and hasPendingAttempt() and waitingFor()
    // both test this member, so it is emptied explicitly.
    m_completion = nullptr;
    m_waiting = Channel::None;
    // Called last, with the attempt's state already cleared, so the completion may itself start a
    // new payment without having it wiped on return. It gets a copy because such a new attempt
    // clears m_result.
    if (completion) completion(PayResult(m_result));
}

void QKClientPayCenter::payOrderNo(const QString& orderNo, int payType, PayCompletion completion, const QVariantMap& parameters) {
    clearLastTrade();
    // With an empty order number or no completion nothing starts and nobody is told, but the
    // previous attempt has been dropped by now.
    if (orderNo.isEmpty() || !completion) return;
    m_result.tradeNo = orderNo;
    m_completion = std::move(completion);
    const int attempt = m_attempt;
    // The notes a former run kept are read before the order's is looked up.
    kit::NoticeOutbox::shared().whenRead([this, attempt, orderNo, payType, parameters] {
        // The notes may be read later than this call, and another attempt may have begun by then.
        if (attempt != m_attempt) return;
        if (kit::NoticeOutbox::shared().orderNote(orderNo) != kit::NoticeOutbox::OrderNote::None)
            return askInProgress(attempt, payType, parameters);
        startChannel(attempt, payType, parameters);
    });
}

// A type other than the two tested here, PayTypeNone included, takes the wallet path. The
// presenter matters to the bank-card channel alone.
void QKClientPayCenter::startChannel(int attempt, int payType, const QVariantMap& parameters) {
    if (payType == PayTypeUnionpay) bankCardPath(attempt, presenterOf(parameters.value(QStringLiteral("viewController"))));
    else if (payType == PayTypeWxpay) messagingPath(attempt);
    else walletPath(attempt);
}

// Runs instead of a channel when the order carries a note from an earlier payment. It has three
// ways out: paid ends as success, unpaid with the notice still waiting ends as processing, and
// otherwise the note goes and the channel starts under the same attempt number.
void QKClientPayCenter::askInProgress(int attempt, int payType, const QVariantMap& parameters) {
    ui::MixProgressHUD::show(QString());
    const QString orderNo = m_result.tradeNo;
    askPaid(attempt, [this, attempt, payType, parameters, orderNo](bool paid) {
        ui::MixProgressHUD::dismiss();
        kit::NoticeOutbox& outbox = kit::NoticeOutbox::shared();
        if (paid) {
            outbox.forgetOrder(orderNo);
            m_result.setCode(PaySucceeded);
            return finishedCurrentTradePay();
        }
        // The provider still tells the back-end of the payment it took:
        // no second payment meanwhile.
        if (outbox.orderNote(orderNo) == kit::NoticeOutbox::OrderNote::Waiting) {
            m_result.setCode(PayProcessing);
            return finishedCurrentTradePay();
        }
        outbox.forgetOrder(orderNo);
        startChannel(attempt, payType, parameters);
    });
}

// With a message from the back-end only the text is replaced, and the code stays PayUnknown as
// clear() left it. Without a message, code 1 brings its own fixed text.
void QKClientPayCenter::failParams(const QVariant&, const QString& message) {
    if (!message.isEmpty()) m_result.message = message;
    else m_result.setCode(PayParamFailed);
    finishedCurrentTradePay();
}

void QKClientPayCenter::walletPath(int attempt) {
    ui::MixProgressHUD::show(QString());
    m_paramTask = std::make_unique<PayParamTask>(QString::fromLatin1(PayParamTask::alipayPath));
    m_paramTask->startTaskWithParams(
        {{QStringLiteral("orderNo"), m_result.tradeNo}, {QStringLiteral("type"), 0}},
        [this, attempt](const net::ResultPtr& result, const QVariant& reply) {
            // Tested before the dismissal, so a late reply does not take down the indicator that a
            // newer attempt has put up.
            if (attempt != m_attempt) return;
            ui::MixProgressHUD::dismiss();
            if (!paramsSucceeded(result, reply)) return failParams(reply, result ? result->message() : QString());
            const QVariant orderString = present(reply.toMap(), "payParam");
            if (!orderString.isValid()) {
                m_result.setCode(PayParamFailed);
                return finishedCurrentTradePay();
            }
            // "Paying" before the kit is called: the kit answers on a later turn.
            m_result.setCode(PayParamSucceeded);
            m_waiting = Channel::Wallet;
            // The outcome can come back through this callback or through a "safepay" URL.
            // Whichever is taken first resets m_waiting, and the other is then ignored.
            kit::WalletKit::shared().payOrder(kit::stringValue(orderString), appScheme(),
                                              [this, attempt](const QVariant& value) { walletCallback(attempt, value); });
        });
}

void QKClientPayCenter::messagingPath(int attempt) {
    ui::MixProgressHUD::show(QString());
    m_paramTask = std::make_unique<PayParamTask>(QString::fromLatin1(PayParamTask::wxpayPath));
    m_paramTask->startTaskWithParams(
        {{QStringLiteral("orderNo"), m_result.tradeNo}, {QStringLiteral("type"), 0}, {QStringLiteral("wxpayVersion"), 3}},
        [this, attempt](const net::ResultPtr& result, const QVariant& reply) {
            if (attempt != m_attempt) return;
            ui::MixProgressHUD::dismiss();
            if (!paramsSucceeded(result, reply)) return failParams(reply, result ? result->message() : QString());
            const QVariantMap r = reply.toMap();
            kit::PayRequest request;
            request.partnerId = kit::stringValue(r.value(QStringLiteral("partnerId")));
            request.timeStamp = kit::unsignedIntValue(r.value(QStringLiteral("timeStamp")));
            request.nonceStr = kit::stringValue(r.value(QStringLiteral("nonceStr")));
            request.prepayId = kit::stringValue(r.value(QStringLiteral("prepayId")));
            request.package = kit::stringValue(r.value(QStringLiteral("packageValue")));
            request.sign = kit::stringValue(r.value(QStringLiteral("payParam")));
            // Kept beyond this reply because confirmPaid notes the order under it.
            m_prepayId = request.prepayId;
            if (request.prepayId.isEmpty()) {
                m_result.setCode(PayParamFailed);
                return finishedCurrentTradePay();
            }
            // Set before the request goes out, since handleCallbackURL drops an answer nobody
            // waits for. The answer arrives there, not here; a refusal by sendPayRequest ends the
            // attempt at once.
            m_waiting = Channel::Messaging;
            if (!kit::MessagingPlatform::shared().sendPayRequest(request)) {
                m_result.setCode(PayFailed);
                finishedCurrentTradePay();
            }
        });
}

void QKClientPayCenter::bankCardPath(int attempt, QWidget* over) {
    m_paramTask = std::make_unique<PayParamTask>(QString::fromLatin1(PayParamTask::unionpayPath));
    // The presenter may be destroyed while the request runs; the QPointer then reads as null
    // instead of dangling.
    QPointer<QWidget> presenter(over);
    m_paramTask->startTaskWithParams(
        {{QStringLiteral("orderNo"), m_result.tradeNo}, {QStringLiteral("type"), 0}},
        [this, attempt, presenter](const net::ResultPtr& result, const QVariant& reply) {
            if (attempt != m_attempt) return;
            if (!paramsSucceeded(result, reply)) return failParams(reply, result ? result->message() : QString());
            const QVariant tn = present(reply.toMap(), "payParam");
            if (!tn.isValid() || kit::stringValue(tn).isEmpty()) {
                m_result.setCode(PayParamFailed);
                return finishedCurrentTradePay();
            }
            // The value a returning result is compared with, so it has to be stored before the
            // plug-in starts.
            m_tn = kit::stringValue(tn);
            m_waiting = Channel::BankCard;
            if (!kit::BankCardPlugin::shared().startPay(m_tn, appScheme(), QStringLiteral("00"), presenter.data())) {
                m_result.setCode(PayFailed);
                finishedCurrentTradePay();
            }
        });
}

// The kit may answer with text, parsed just as the URL's query is, or with a map of separate
// parts. Any other kind of value goes on as nullptr and ends as PayUnknown.
void QKClientPayCenter::walletCallback(int attempt, const QVariant& value) {
    if (attempt != m_attempt || !waitingFor(Channel::Wallet)) return;
    if (kit::isText(value)) {
        const WalletResult parsed = WalletResult::parse(value.toString());
        return walletResult(&parsed);
    }
    if (kit::isMap(value)) {
        const QVariantMap dictionary = value.toMap();
        const QString status = kit::stringValue(dictionary.value(QStringLiteral("resultStatus")));
        if (status == QLatin1String("6001")) {
            m_result.tradeStatusCode = 6001;
            m_result.tradeStatusMsg = kit::stringValue(dictionary.value(QStringLiteral("memo")));
            m_result.setCode(PayCancelled);
            // Has to follow setCode, which would otherwise put the fixed text for code 6 back. A
            // cancellation that arrives as text goes through walletResult and keeps that fixed
            // text.
            m_result.message = QStringLiteral("取消支付");
            return finishedCurrentTradePay();
        }
        const WalletResult parsed = WalletResult::fromParts(status, kit::stringValue(dictionary.value(QStringLiteral("memo"))),
                                                            kit::stringValue(dictionary.value(QStringLiteral("result"))));
        return walletResult(&parsed);
    }
    walletResult(nullptr);
}

// The result is read during the call and not kept, so callers can pass the address of a local. The
// provider's own status and text are stored beside the app's code, whatever the switch makes of
// them.
void QKClientPayCenter::walletResult(const WalletResult* result) {
    if (!result) {
        m_result.setCode(PayUnknown);
        return finishedCurrentTradePay();
    }
    m_result.tradeStatusCode = result->status;
    m_result.tradeStatusMsg = result->statusText;
    switch (result->status) {
    // The one status that can leave without finishing here: when verified, confirmPaid ends the
    // attempt after the back-end has answered. When not, it becomes code 3 and finishes below like
    // the others.
    case 9000: {
        const bool verified = result->signatureValid(kit::Settings::string(QStringLiteral("walletPublicKey")))
                              && result->namesSuccessOf(m_result.tradeNo);
        // The signature is the first gate; paid is what the back-end says.
        if (verified) return confirmPaid(Channel::Wallet);
        m_result.setCode(PaySignatureInvalid);
        break;
    }
    case 8000: m_result.setCode(PayProcessing); break;
    case 4000: m_result.setCode(PayFailed); break;
    case 6001: m_result.setCode(PayCancelled); break;
    case 6002: m_result.setCode(PayNetworkError); break;
    default: m_result.setCode(PayUnknown); break;
    }
    finishedCurrentTradePay();
}

// A failed request, a reply that is not a map and an order not marked paid all give done(false),
// so false means "not confirmed" rather than "refused".
void QKClientPayCenter::askPaid(int attempt, std::function<void(bool paid)> done) {
    net::VantoroHttpClient::shareClient().POST(
        QStringLiteral("/order/orderinfo/detail.json"), QVariantMap{{QStringLiteral("orderNo"), m_result.tradeNo}},
        [this, attempt, done = std::move(done)](const net::ResultPtr& result, const QVariant& reply) {
            // Finishing an attempt does not raise its number, so the empty completion is what
            // shows that it has already ended.
            if (attempt != m_attempt || !m_completion) return;
            // The order's paid state, not what its action offers: an order
            // paid at the hospital may be cancelled (action 2) unpaid.
            done(paramsSucceeded(result, reply) && kit::boolValue(reply.toMap().value(QStringLiteral("paid"))));
        });
}

void QKClientPayCenter::confirmPaid(Channel channel) {
    // No further return counts while the order is asked.
    m_waiting = Channel::None;
    const int attempt = m_attempt;
    // Paid by the provider, maybe not yet recorded: while its notice waits
    // to be taken, the order is in progress, also for a later run.
    kit::NoticeOutbox& outbox = kit::NoticeOutbox::shared();
    // The second argument depends on the channel: the prepay id, the transaction number, or for
    // the wallet the order number itself. The third is the order number in each case, and
    // payOrderNo looks the note up by it.
    if (channel == Channel::Messaging) outbox.noteOrder(QStringLiteral("wxpay"), m_prepayId, m_result.tradeNo);
    else if (channel == Channel::BankCard) outbox.noteOrder(QStringLiteral("unionpay"), m_tn, m_result.tradeNo);
    else outbox.noteOrder(QStringLiteral("alipay"), m_result.tradeNo, m_result.tradeNo);
    askPaid(attempt, [this](bool paid) {
        // While unpaid the note stays, so another try at the same order goes through askInProgress
        // before a channel can start. The provider has reported success here, which is why unpaid
        // becomes processing and not failed.
        if (paid) kit::NoticeOutbox::shared().forgetOrder(m_result.tradeNo);
        m_result.setCode(paid ? PaySucceeded : PayProcessing);
        finishedCurrentTradePay();
    });
}

void QKClientPayCenter::handleCallbackURL(const QString& url) {
    const RawURL parts(url);
    // The host is tested before the scheme, so a "safepay" URL goes to the wallet whatever its
    // scheme is.
    if (parts.host() == QLatin1String("safepay")) {
        const QString text = RawURL::percentDecoded(parts.query());
        // Recorded before the waiting test, so handled() also lists returns that changed nothing.
        m_handled << Handled{Route::WalletResult, url, text};
        if (!waitingFor(Channel::Wallet)) return;
        // An empty query has no status to parse and ends the attempt as PayUnknown.
        if (text.isEmpty()) return walletResult(nullptr);
        const WalletResult parsed = WalletResult::parse(text);
        return walletResult(&parsed);
    }
    if (parts.scheme() == messagingAppId()) {
        m_handled << Handled{Route::MessagingPlatform, url, {}};
        kit::MessagingPlatform::shared().handleOpenURL(url, [this](const kit::PayResponse& response) {
            if (!waitingFor(Channel::Messaging)) return;
            switch (response.errCode) {
            case 0: return confirmPaid(Channel::Messaging);
            case -1:
            case -3: m_result.setCode(PayFailed); break;
            case -2: m_result.setCode(PayCancelled); break;
            case -4:
            case -5: m_result.setCode(PayUnknown); break;
            // An unlisted code leaves the attempt waiting, so a later answer can still end it.
            default: return;
            }
            finishedCurrentTradePay();
        });
        return;
    }
    m_handled << Handled{Route::BankCardPlugin, url, {}};
    kit::BankCardPlugin::shared().handlePaymentResult(url, [this](const kit::BankCardPlugin::Result& r) {
        // A result for another transaction is dropped even while a bank-card attempt waits, and
        // the attempt goes on waiting. The same holds for a code other than the three words below.
        if (!waitingFor(Channel::BankCard) || r.tn != m_tn) return;
        if (r.code == QLatin1String("success")) return confirmPaid(Channel::BankCard);
        if (r.code == QLatin1String("fail")) m_result.setCode(PayFailed);
        else if (r.code == QLatin1String("cancel")) m_result.setCode(PayCancelled);
        else return;
        finishedCurrentTradePay();
    });
}

} // namespace app

#pragma once
// The one place through which the app pays an order. A screen hands it an
// order number, a channel (PayType) and a completion; the centre asks the
// back-end for that channel's pay parameters, hands them to the channel's
// kit (wallet kit, messaging platform, bank-card plug-in), takes the outcome
// (a URL the paying app opens back into this one, or the kit's callback) and
// calls the completion once with a copy of the result.
//
// An outcome counts only while an attempt of its channel waits for one:
// a late, second or foreign return changes nothing. A wallet "9000" goes on
// only when its signature holds (the "walletPublicKey" setting) and its
// signed text names this attempt's trade number and success; the bank-card
// return must carry this attempt's transaction number. A success of any
// channel is then confirmed with the order's detail: "支付成功" only when
// the back-end reads the order paid ("paid"), "支付正在处理" while it does
// not.
//
// A payment the provider took but the back-end has not recorded yet is in
// progress while the provider still tells its notice (NoticeOutbox): the
// centre notes the order on that notice, where it is kept on disk with the
// notice. A new attempt for a noted order, also after a restart, asks the
// back-end for the order first and ends "支付成功" when it reads paid,
// "支付正在处理" while the notice is still on its way, without a cashier;
// once the notice went and the order is still unpaid, the note is dropped
// and the attempt goes on as any other.

#include "PayResult.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class QWidget;

namespace app {

class PayParamTask;
struct WalletResult;

class QKClientPayCenter {
public:
    using PayCompletion = std::function<void(const PayResult&)>;
    enum class Route { WalletResult, MessagingPlatform, BankCardPlugin };
    struct Handled {
        Route route;
        QString url;      // the raw text as it came
        QString result;   // the wallet result (the query, percent-decoded)
    };

    static QKClientPayCenter* sharePayService();

    static int payTypeWithString(const QVariant& key);
    static QString payTitleWithString(const QString& key);

    // Starts an attempt (the previous one is dropped without a call).
    // Parameters: "viewController" (a QWidget*, wrapped with
    // QVariant::fromValue) the bank-card plug-in shows over.
    void payOrderNo(const QString& orderNo, int payType, PayCompletion completion, const QVariantMap& parameters = {});

    // Host "safepay": the wallet's result; scheme equal to the messaging
    // platform's application id: that platform's answer; anything else: the
    // bank-card plug-in's. Matching is exact and case-sensitive, on the raw
    // text.
    void handleCallbackURL(const QString& url);

    void clearLastTrade();
    const PayResult& payResult() const { return m_result; }
    // Whether an attempt waits for its outcome.
    bool hasPendingAttempt() const { return bool(m_completion); }

    QList<Handled> handled() const { return m_handled; }
    void resetForTesting();

private:
    enum class Channel { None, Wallet, Messaging, BankCard };
    QKClientPayCenter();
    void finishedCurrentTradePay();
    void failParams(const QVariant& resultEnvelope, const QString& message);
    void walletPath(int attempt);
    void messagingPath(int attempt);
    void bankCardPath(int attempt, QWidget* over);
    void walletCallback(int attempt, const QVariant& value);
    void walletResult(const WalletResult* result);
    // Asks the back-end whether the attempt's order is paid; `done(paid)`
    // only while the attempt is still the current one.
    void askPaid(int attempt, std::function<void(bool paid)> done);
    void confirmPaid(Channel channel);
    void startChannel(int attempt, int payType, const QVariantMap& parameters);
    void askInProgress(int attempt, int payType, const QVariantMap& parameters);
    bool waitingFor(Channel channel) const { return m_completion && m_waiting == channel; }

    PayResult m_result;
    PayCompletion m_completion;
    Channel m_waiting = Channel::None;
    QString m_tn;          // the bank-card attempt's transaction number
    QString m_prepayId;    // the messaging attempt's prepay id
    int m_attempt = 0;
    std::unique_ptr<PayParamTask> m_paramTask;
    QList<Handled> m_handled;
};

} // namespace app

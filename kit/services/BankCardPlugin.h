#pragma once
// The bank-card payment plug-in. startPay() takes the transaction number the
// merchant's back-end got, the scheme of the app to return to, a mode ("00"
// production, "01" test) and the screen to show over. As its real
// counterpart, the plug-in first checks the transaction number with the
// provider (ProviderNotice::lookUpTrade): a number it does not know, or one
// issued for another mode, ends the payment with "fail" and no cashier;
// otherwise its cashier covers that screen. A payment that goes through is
// told to the merchant's back-end first (signed, ProviderNotice channel
// "unionpay", the amount in fen); it is paid whatever the back-end answers
// that. The plug-in
// returns by opening "<scheme>://uppayresult?code=<code>&tn=<tn>" (code
// "success", "fail" or "cancel"); the app hands it to handlePaymentResult().

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace kit {

class PaymentCashier;

class BankCardPlugin {
public:
    struct Result {
        QString code;   // "success", "fail", "cancel" or what the URL said
        QString tn;     // the transaction number the result is for
    };
    using Completion = std::function<void(const Result&)>;

    static BankCardPlugin& shared();

    // False when the transaction number or scheme is empty.
    bool startPay(const QString& tn, const QString& scheme, const QString& mode, QWidget* over);
    // True when `url` is one of the plug-in's result URLs (the completion
    // then gets its code and transaction number); false for anything else.
    bool handlePaymentResult(const QString& url, const Completion& completion);

    // --- tests and the demo ---
    bool hasPendingPayment() const { return m_pending; }
    QString lastTn() const { return m_tn; }
    QString lastMode() const { return m_mode; }
    QWidget* lastPresenter() const { return m_over; }
    // Ends the waiting payment with `code` ("success" tells the back-end first).
    void finish(const QString& code);
    void setNotifiesBackend(bool notifies) { m_notifies = notifies; }
    void resetForTesting();

private:
    void deliver(const QString& code);
    QString m_tn, m_scheme, m_mode;
    QWidget* m_over = nullptr;
    bool m_pending = false;
    bool m_notifies = true;
    qint64 m_amount = 0;   // fen, as the provider holds the trade
    QPointer<PaymentCashier> m_cashier;
    int m_attempt = 0;
};

} // namespace kit

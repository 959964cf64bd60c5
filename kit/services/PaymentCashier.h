#pragma once
// The small cashier screen a payment stand-in shows over the app: what is
// paid, and a button per choice ("确认支付", "取消", "支付失败"). It covers
// the window of `over` (or the key window) until a choice is made or it is
// closed; the choice reaches the handler once.

#include "kit/foundation/Lifetime.h"
#include "kit/ui/View.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kit {

class PaymentCashier : public View {
    Q_OBJECT
public:
    enum class Choice { Pay, Cancel, Fail };
    using Handler = std::function<void(Choice)>;

    // Shows a cashier titled `provider` for `subject` over `over`'s window.
    static PaymentCashier* present(const QString& provider, const QString& subject, QWidget* over, Handler handler);

    // Closes it without a choice (the user left the paying app).
    void close();
    // Every cashier on screen now, front-most last.
    static QList<PaymentCashier*> showing();

    kit::Lifetime& lifetime() { return m_lifetime; }

private:
    PaymentCashier(QWidget* host, const QString& provider, const QString& subject, Handler handler);
    void choose(Choice choice);

    Handler m_handler;
    bool m_closed = false;
    kit::Lifetime m_lifetime;
};

} // namespace kit

#include "MessagingPlatform.h"

#include "PaymentCashier.h"
#include "ProviderNotice.h"
#include "StandInReturn.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"

#include <QUrlQuery>

namespace kit {

MessagingPlatform& MessagingPlatform::shared() {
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

void MessagingPlatform::resetForTesting() {
    if (m_cashier) m_cashier->close();
    m_cashier = nullptr;
    m_registered.clear();
    m_installed = false;
    m_pending = false;
    m_notifies = true;
    m_request = {};
    ++m_attempt;
}

bool MessagingPlatform::sendPayRequest(const PayRequest& request) {
    if (!m_installed || m_registered.isEmpty()) return false;
    if (m_cashier) m_cashier->close();
    ++m_attempt;
    m_request = request;
    m_pending = true;
    const int attempt = m_attempt;
    kit::async([this, attempt] {
        if (attempt != m_attempt || !m_pending) return;
        m_cashier = PaymentCashier::present(QStringLiteral("微信支付"), QStringLiteral("订单 ") + m_request.prepayId, nullptr,
                                         [this, attempt](PaymentCashier::Choice choice) {
                                             if (attempt != m_attempt) return;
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
    if (errCode != 0 || !m_notifies) {
        deliver(errCode);
        return;
    }
    const int attempt = m_attempt;
    const QMap<QString, QString> fields{
        {QStringLiteral("prepay_id"), m_request.prepayId},
        {QStringLiteral("partner_id"), m_request.partnerId},
        {QStringLiteral("result_code"), QStringLiteral("SUCCESS")},
        {QStringLiteral("nonce_str"), m_request.nonceStr},
    };
    ProviderNotice::send(QStringLiteral("wxpay"), fields, [this, attempt](bool accepted) {
        if (attempt != m_attempt) return;
        deliver(accepted ? 0 : -1);
    });
}

void MessagingPlatform::deliver(int errCode) {
    m_pending = false;
    const QString appId = m_registered.isEmpty() ? QString() : m_registered.first();
    openURLInCallingApp(appId + QStringLiteral("://pay/?returnKey=&ret=") + QString::number(errCode),
                        QStringLiteral("messaging"));
}

bool MessagingPlatform::handleOpenURL(const QString& url, const Receiver& receiver) {
    const qsizetype colon = url.indexOf(QStringLiteral("://"));
    if (colon <= 0 || !m_registered.contains(url.left(colon))) return false;
    const QString rest = url.mid(colon + 3);
    if (!rest.startsWith(QLatin1String("pay/")) && rest != QLatin1String("pay")) return true;   // not a payment answer
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    const QUrlQuery query(q < 0 ? QString() : rest.mid(q + 1));
    bool ok = false;
    const int code = query.queryItemValue(QStringLiteral("ret")).toInt(&ok);
    if (!ok) return true;
    PayResponse response;
    response.errCode = code;
    response.returnKey = query.queryItemValue(QStringLiteral("returnKey"));
    if (receiver) receiver(response);
    return true;
}

} // namespace kit

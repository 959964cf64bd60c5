#pragma once
// What the payment screen tests share: an unpaid order made by the sandbox
// for the signed-in account, and the sandbox's record of paid orders.

#include "ScreenTest.h"

#include "booking/OrderResult.h"

#include "app/PageManager.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"
#include "kit/services/PaymentCashier.h"
#include "net/ModelBase.h"

namespace paytest {

class PaymentScreenTest : public apptest::ScreenTest {
protected:
    // An unpaid order of "13800000001": its number.
    QString makeOrder(int orderType = 1, qint64 amount = 1500) {
        const auto reply = sandbox().control("POST", "/ctl/payment/order",
                                             QVariantMap{{"orderType", orderType}, {"amount", amount}});
        EXPECT_TRUE(reply.ok()) << reply.body.constData();
        return reply.json.toMap().value("orderNo").toString();
    }
    // The order as a list row or a submission hands it on.
    static QVariant orderRecord(const QString& orderNo, qint64 fee, int orderType = 1) {
        return kit::wrap(net::makeModel<booking::OrderResult>(
            {{"orderNo", orderNo}, {"clinicFee", fee}, {"orderType", orderType}, {"action", 1}}));
    }
    // The sandbox's view of an order: "state", "action", "places" left in
    // its session.
    QVariantMap orderState(const QString& orderNo) const {
        return sandbox().control("GET", "/ctl/payment/order?orderNo=" + orderNo).json.toMap();
    }
    QStringList paidOrders() const {
        QStringList out;
        for (const QVariant& row : sandbox().control("GET", "/ctl/payments").json.toMap().value("paid").toList())
            out << row.toMap().value("order_no").toString();
        return out;
    }
    // The JSON body of a logged request, and the JSON type of each key.
    static QVariantMap bodyOf(const QVariant& entry) {
        return kit::json::parse(entry.toMap().value("body").toString().toUtf8()).value_or(QVariant()).toMap();
    }
    static QVariantMap bodyTypesOf(const QVariant& entry) { return entry.toMap().value("bodyTypes").toMap(); }
    bool cashierShows() {
        return waitUntil([] { return !kit::PaymentCashier::showing().isEmpty(); });
    }
};

} // namespace paytest

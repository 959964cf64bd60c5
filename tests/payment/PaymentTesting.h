#pragma once
// What the payment screen tests share: an unpaid order made by the sandbox
// for the signed-in account, and the sandbox's record of paid orders.

#include "ScreenTest.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include "booking/OrderResult.h"

#include "app/PageManager.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"
#include "kit/services/NoticeOutbox.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/services/PaymentCashier.h"
#include "net/ModelBase.h"

namespace paytest {

class PaymentScreenTest : public apptest::ScreenTest {
protected:
    // Every test ends with the ledger balanced: once the faults are gone,
    // the notices still on their way are told and taken, and each payment a
    // stand-in took is recorded once.
    void TearDown() override {
        if (!HasFatalFailure()) {
            clearFaults();
            kit::NoticeOutbox::shared().retryAllNow();
            EXPECT_TRUE(waitUntil([] { return kit::NoticeOutbox::shared().pendingCount() == 0; }))
                << "notices not taken: " << kit::NoticeOutbox::shared().pendingCount();
            expectLedgerBalanced();
        }
        apptest::ScreenTest::TearDown();
    }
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
    // S10055 opened for the order, once its channel list has come.
    void openPayType(const QString& orderNo, qint64 fee = 1500, int orderType = 1) {
        const int before = int(requests("/pay/paychannellist.json").size());
        open("S10055", {{"orderResult", orderRecord(orderNo, fee, orderType)}});
        ASSERT_TRUE(waitForAnswer("/pay/paychannellist.json", before + 1));
        advance(0.1);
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
    // The payments and refunds the sandbox recorded, each as
    // "channel|provider trade|amount", by order.
    QMap<QString, QSet<QString>> recordedByOrder() const {
        const QVariantMap payments = sandbox().control("GET", "/ctl/payments").json.toMap();
        QMap<QString, QSet<QString>> out;
        for (const char* kind : {"paid", "refunds"}) {
            for (const QVariant& v : payments.value(QLatin1String(kind)).toList()) {
                const QVariantMap row = v.toMap();
                out[row.value("order_no").toString()]
                    << QStringLiteral("%1|%2|%3").arg(row.value("channel").toString(), row.value("provider_trade").toString())
                           .arg(row.value("amount").toLongLong());
            }
        }
        return out;
    }
    // The ledger: for every order the back-end handed a trade out for, each
    // payment the providers' stand-ins took is recorded by the sandbox once,
    // as its payment or as a refund, and nothing else is.
    void expectLedgerBalanced() const {
        QHash<QString, QString> orderOfTrade;   // "channel|trade key"
        QSet<QString> handedOut;
        for (const QVariant& v : sandbox().control("GET", "/ctl/payments").json.toMap().value("attempts").toList()) {
            const QVariantMap row = v.toMap();
            orderOfTrade.insert(row.value("channel").toString() + '|' + row.value("trade_key").toString(), row.value("order_no").toString());
            handedOut << row.value("order_no").toString();
        }
        QMap<QString, QSet<QString>> taken;
        int takings = 0;
        for (const kit::NoticeOutbox::Taken& t : kit::NoticeOutbox::shared().taken()) {
            const QString order = orderOfTrade.value(t.channel + '|' + t.tradeKey, QStringLiteral("<a trade never handed out>"));
            taken[order] << QStringLiteral("%1|%2|%3").arg(t.channel, t.providerTrade).arg(t.amount);
            ++takings;
        }
        int distinct = 0;
        for (const auto& set : taken) distinct += int(set.size());
        EXPECT_EQ(distinct, takings) << "each payment taken once";
        QMap<QString, QSet<QString>> recorded = recordedByOrder();
        for (auto it = recorded.begin(); it != recorded.end();)
            it = handedOut.contains(it.key()) ? std::next(it) : recorded.erase(it);
        const auto describe = [](const QMap<QString, QSet<QString>>& m) {
            QStringList out;
            for (auto it = m.cbegin(); it != m.cend(); ++it) {
                QStringList items(it.value().cbegin(), it.value().cend());
                items.sort();
                out << it.key() + QStringLiteral(": ") + items.join(QStringLiteral(", "));
            }
            return out.join(QStringLiteral("; ")).toStdString();
        };
        EXPECT_TRUE(taken == recorded) << "taken: " << describe(taken) << "\nrecorded: " << describe(recorded);
    }
    bool cashierShows() {
        return waitUntil([] { return !kit::PaymentCashier::showing().isEmpty(); });
    }
};

// Signed in as "13800000001", with the messaging app installed so every
// channel can pay.
class SignedInPaymentTest : public PaymentScreenTest {
protected:
    void SetUp() override {
        PaymentScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(signIn());
        kit::MessagingPlatform::shared().setAppInstalled(true);
    }
};

} // namespace paytest

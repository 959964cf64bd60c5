// Paying through the payment centre with each channel's stand-in against the
// sandbox: the cashier's three answers, the kit's two ways back, the
// back-end's notice, and return addresses that must change nothing.

#include "ScreenTest.h"

#include "app/PayParamTask.h"
#include "app/QKClientPayCenter.h"
#include "booking/CancelOrderTask.h"

#include "kit/foundation/Bundle.h"
#include "kit/testing/Testing.h"
#include "kit/services/BankCardPlugin.h"
#include "kit/services/MessagingPlatform.h"
#include "kit/services/PaymentCashier.h"
#include "kit/ui/Label.h"
#include "kit/services/WalletKit.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using app::QKClientPayCenter;

class PayCentreTest : public apptest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(signIn());
        kit::MessagingPlatform::shared().setAppInstalled(true);
    }

    // An unpaid order of the signed-in account, made by the sandbox.
    QString makeOrder(int orderType = 1) {
        const auto reply = sandbox().control("POST", "/ctl/payment/order", QVariantMap{{"orderType", orderType}});
        EXPECT_TRUE(reply.ok()) << reply.body.constData();
        return reply.json.toMap().value("orderNo").toString();
    }
    // Starts an attempt; its results are collected in `results`.
    void pay(const QString& orderNo, int type) {
        // A cashier left open by the case before is put away first.
        for (kit::PaymentCashier* cashier : kit::PaymentCashier::showing()) cashier->close();
        // Emptied only after the old cashiers are closed, so anything their closing might report
        // is not counted for the new attempt.
        results.clear();
        QVariantMap params;
        // The bank-card channel alone is handed the screen to present on; CashiersShowOverTheApp
        // checks that the plug-in received one.
        if (type == app::PayTypeUnionpay) params.insert("viewController", QVariant::fromValue<QObject*>(topScreen()));
        QKClientPayCenter::sharePayService()->payOrderNo(orderNo, type,
                                                         [this](const app::PayResult& r) { results << r; }, params);
    }
    bool cashierShows() {
        return waitUntil([] { return !kit::PaymentCashier::showing().isEmpty(); });
    }
    // A new order paid with `type`, the provider telling the back-end or
    // not; its number. The cashier is then on its way.
    QString payInCashier(int type, bool backEndTold) {
        kit::WalletKit::shared().setNotifiesBackend(backEndTold);
        kit::MessagingPlatform::shared().setNotifiesBackend(backEndTold);
        kit::BankCardPlugin::shared().setNotifiesBackend(backEndTold);
        const QString orderNo = makeOrder();
        pay(orderNo, type);
        return orderNo;
    }
    // True from the first answer on. It cannot show that a second one follows, which is why some
    // tests let the network run on before they count.
    bool answered() { return waitUntil([this] { return !results.isEmpty(); }); }
    QVariantMap orderState(const QString& orderNo) const {
        return sandbox().control("GET", "/ctl/payment/order?orderNo=" + orderNo).json.toMap();
    }
    // The reasons of the refunds the sandbox recorded for an order.
    QStringList refundsOf(const QString& orderNo) const {
        QStringList out;
        for (const QVariant& row : sandbox().control("GET", "/ctl/payments").json.toMap().value("refunds").toList())
            if (row.toMap().value("order_no").toString() == orderNo) out << row.toMap().value("reason").toString();
        return out;
    }
    // Each entry joins order and channel, such as "77/alipay", so one contains() checks that the
    // right order was paid through the right channel.
    QStringList paidOrders() const {
        QStringList out;
        const auto reply = sandbox().control("GET", "/ctl/payments");
        for (const QVariant& row : reply.json.toMap().value("paid").toList())
            out << row.toMap().value("order_no").toString() + "/" + row.toMap().value("channel").toString();
        return out;
    }
    // The wallet's return address for the attempt now waiting, with
    // `outcome` in `layout`.
    static QString walletReturn(kit::WalletKit::Outcome outcome,
                                kit::WalletKit::Layout layout = kit::WalletKit::Layout::Json,
                                const QString& orderString = kit::WalletKit::shared().lastOrderString()) {
        // The default order string is evaluated anew at each call, so it belongs to the attempt
        // started last. Call this after the cashier shows, not before pay(). The text is
        // percent-encoded because its quotes and ampersands would otherwise break up the address.
        const QString text = kit::WalletKit::resultText(orderString, outcome, layout);
        return "qermotVantoroSolmereBrackwell://safepay/?" + QString::fromLatin1(QUrl::toPercentEncoding(text));
    }

    QList<app::PayResult> results;
};

TEST_F(PayCentreTest, EachCashierAnswerReachesTheCompletionOnceAndOnlyPaymentsReachTheBackEnd) {
    struct Case {
        int type;
        bool walletAppInstalled;
        QString button;
        int code;
        QString message;
        QString paid;   // what the sandbox records, empty: nothing
    };
    // A cancellation reads differently on the wallet's two ways back: one text when its app is
    // installed, a shorter one from the kit's own page, both with code 6. Confirmed messaging and
    // bank-card payments are left to the test of every channel's success.
    const Case cases[] = {
        {app::PayTypeAlipay, true, "确认支付", 2, "支付成功", "alipay"},
        {app::PayTypeAlipay, true, "取消", 6, "您取消了支付", ""},
        {app::PayTypeAlipay, true, "支付失败", 5, "支付失败", ""},
        // Paid inside the kit's own page: the answer comes through its callback.
        {app::PayTypeAlipay, false, "确认支付", 2, "支付成功", "alipay"},
        {app::PayTypeAlipay, false, "取消", 6, "取消支付", ""},
        {app::PayTypeAlipay, false, "支付失败", 5, "支付失败", ""},
        {app::PayTypeNone, true, "确认支付", 2, "支付成功", "alipay"},
        {app::PayTypeWxpay, true, "取消", 6, "您取消了支付", ""},
        {app::PayTypeWxpay, true, "支付失败", 5, "支付失败", ""},
        {app::PayTypeUnionpay, true, "取消", 6, "您取消了支付", ""},
        {app::PayTypeUnionpay, true, "支付失败", 5, "支付失败", ""},
    };
    for (const Case& c : cases) {
        const QString orderNo = makeOrder();
        SCOPED_TRACE(QString("%1 type %2 %3").arg(orderNo).arg(c.type).arg(c.button).toStdString());
        kit::WalletKit::shared().setAppInstalled(c.walletAppInstalled);
        pay(orderNo, c.type);
        ASSERT_TRUE(cashierShows());
        ASSERT_TRUE(tap(c.button));
        ASSERT_TRUE(answered());
        // Gives a second, unwanted answer time to arrive before the size is checked.
        letTheNetworkRun(200);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().code, c.code);
        EXPECT_EQ(results.first().message, c.message);
        EXPECT_EQ(results.first().tradeNo, orderNo);
        EXPECT_EQ(paidOrders().contains(orderNo + "/" + c.paid), !c.paid.isEmpty()) << paidOrders().join(",").toStdString();
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
    }
}

TEST_F(PayCentreTest, CashiersShowOverTheApp) {
    open("S10000");
    const struct {
        int type;
        const char* shot;
    } channels[] = {{app::PayTypeAlipay, "cashier-wallet"}, {app::PayTypeWxpay, "cashier-messaging"},
                    {app::PayTypeUnionpay, "cashier-bankcard"}};
    for (const auto& c : channels) {
        pay(makeOrder(), c.type);
        ASSERT_TRUE(cashierShows());
        EXPECT_TRUE(seesText("确认支付"));
        EXPECT_TRUE(seesText("取消"));
        EXPECT_TRUE(seesText("支付失败"));
        // The amount and the whole order or trade number show, none of it cut.
        auto* detail = kit::PaymentCashier::showing().last()->findChild<kit::Label*>("cashierDetail");
        // The label is dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(detail, nullptr);
        EXPECT_FALSE(detail->isTruncated()) << detail->text().toStdString();
        // Wrapping may drop or move spaces at line ends, so both sides are compared without them;
        // a lost digit would still show.
        EXPECT_EQ(detail->displayedLines().join("").remove(' '), QString(detail->text()).remove(' '));
        screenshot(c.shot);
        ASSERT_TRUE(tap("取消"));
        ASSERT_TRUE(answered());
    }
    // The plug-in still holds the values of the last round, the only one here that used the bank
    // card.
    EXPECT_EQ(kit::BankCardPlugin::shared().lastMode(), "00");
    EXPECT_NE(kit::BankCardPlugin::shared().lastPresenter(), nullptr);
}

// One channel's payment confirmed in its cashier, and what the app makes of it.
struct ConfirmedPayment {
    int type;
    bool backEndTold;   // the provider's notice reached the back-end
    int code;
};

TEST_F(PayCentreTest, EveryChannelsSuccessIsShownOnlyOnceTheBackEndRecordedThePayment) {
    using Case = ConfirmedPayment;
    const Case cases[] = {
        {app::PayTypeAlipay, true, 2},  {app::PayTypeWxpay, true, 2},  {app::PayTypeUnionpay, true, 2},
        // The provider took the money, but no notice reached the back-end:
        // a signed wallet result is not enough either.
        {app::PayTypeAlipay, false, 4}, {app::PayTypeWxpay, false, 4}, {app::PayTypeUnionpay, false, 4},
    };
    kit::WalletKit::shared().setAppInstalled(true);
    // The requests add up over the whole test, so the expected count rises with each case: 1 after
    // the first, 6 after the last. Success is checked with the back-end whether or not the notice
    // arrived.
    int detailAsks = 0;
    for (const Case& c : cases) {
        // The last digit tells whether the back-end was told, the digits before it the channel.
        SCOPED_TRACE(c.type * 10 + c.backEndTold);
        const QString orderNo = payInCashier(c.type, c.backEndTold);
        ASSERT_TRUE(cashierShows());
        ASSERT_TRUE(tap("确认支付"));
        ASSERT_TRUE(answered());
        EXPECT_EQ(results.first().code, c.code);
        // Only codes 2 and 4 occur in the table, so two texts are enough.
        EXPECT_EQ(results.first().message, c.code == 2 ? "支付成功" : "支付正在处理");
        EXPECT_EQ(requests("/order/orderinfo/detail.json").size(), ++detailAsks) << "asked the order each time";
        const QString channel = c.type == app::PayTypeAlipay ? "/alipay" : c.type == app::PayTypeWxpay ? "/wxpay" : "/unionpay";
        EXPECT_EQ(paidOrders().contains(orderNo + channel), c.backEndTold);
    }
}

// The person cancels the order (on another phone, say) while the cashier is
// open, then pays in it. The back-end must not take the payment for a
// cancelled order (it records the money to give back), and the app must
// never call that order paid.
TEST_F(PayCentreTest, AnOrderCancelledWhileItsCashierIsOpenIsNeverShownPaid) {
    using Case = ConfirmedPayment;
    const Case cases[] = {
        {app::PayTypeAlipay, true, 4},   {app::PayTypeWxpay, true, 4},  {app::PayTypeUnionpay, true, 4},
        {app::PayTypeWxpay, false, 4},   {app::PayTypeUnionpay, false, 4},
    };
    kit::WalletKit::shared().setAppInstalled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.backEndTold);
        const QString orderNo = payInCashier(c.type, c.backEndTold);
        ASSERT_TRUE(cashierShows());

        // Cancels behind the open cashier's back, through the app's own task and without a screen.
        // The completion writes to a local of this round, so the round waits for it.
        booking::CancelOrderTask cancel;
        bool cancelled = false;
        cancel.startTaskWithParams({{"orderNo", orderNo}}, [&cancelled](const net::ResultPtr& result, const QVariant&) {
            cancelled = net::TaskBase::codeAndFlagZero(result);
        });
        // The cancellation has to be recorded before the button is tapped; otherwise the order
        // could be paid first and the case would test something else.
        ASSERT_TRUE(waitUntil([&cancelled] { return cancelled; }));

        ASSERT_TRUE(tap("确认支付"));
        ASSERT_TRUE(answered());
        EXPECT_EQ(results.first().code, c.code) << results.first().message.toStdString();
        EXPECT_NE(results.first().message, "支付成功");
        EXPECT_FALSE(paidOrders().join(",").contains(orderNo)) << "a cancelled order is not booked as paid";
        EXPECT_EQ(sandbox().control("GET", "/ctl/payment/order?orderNo=" + orderNo).json.toMap().value("state"), "cancelled");
        // With a notice the back-end learns of money it cannot book and records one refund.
        // Without one it knows of no money, so there is nothing to give back.
        EXPECT_EQ(refundsOf(orderNo), c.backEndTold ? QStringList{"unpayable"} : QStringList{});
    }
}

TEST_F(PayCentreTest, WalletResultsAreMappedInBothLayoutsAndOnlyAVerifiedSuccessOfThisTradeCounts) {
    using O = kit::WalletKit::Outcome;
    using L = kit::WalletKit::Layout;
    struct Case {
        O outcome;
        L layout;
        int code;
        qint64 status;
    };
    // Status 9000 alone proves nothing: it gives 2 for a verified result but 3 for a tampered or
    // unsigned one. An unknown status such as 1234 is passed on unchanged with code 8, while -8888
    // stands in when the return carries no result at all.
    const Case cases[] = {
        {O::Paid, L::Json, 2, 9000},          {O::Paid, L::Legacy, 2, 9000},
        {O::Tampered, L::Json, 3, 9000},      {O::Tampered, L::Legacy, 3, 9000},
        {O::Unsigned, L::Json, 3, 9000},      {O::Unsigned, L::Legacy, 3, 9000},
        {O::Processing, L::Json, 4, 8000},    {O::Failed, L::Legacy, 5, 4000},
        {O::Cancelled, L::Json, 6, 6001},     {O::NetworkError, L::Legacy, 7, 6002},
        {O::UnknownStatus, L::Json, 8, 1234}, {O::NoQuery, L::Json, 8, -8888},
    };
    for (const Case& c : cases) {
        // Outcome and layout in one number: the last digit is the layout.
        SCOPED_TRACE(int(c.outcome) * 10 + int(c.layout));
        kit::WalletKit::shared().setResultLayout(c.layout);
        pay(makeOrder(), app::PayTypeAlipay);
        ASSERT_TRUE(cashierShows());
        // Answers in the wallet's place instead of tapping, because the cashier has no button for
        // outcomes such as a tampered or unsigned result.
        kit::WalletKit::shared().finish(c.outcome);
        ASSERT_TRUE(answered());
        EXPECT_EQ(results.first().code, c.code);
        EXPECT_EQ(results.first().tradeStatusCode, c.status);
    }
}

TEST_F(PayCentreTest, ForgedForeignAndLateReturnAddressesChangeNothing) {
    const QString scheme = "qermotVantoroSolmereBrackwell";
    // A result of another order, signed by the wallet's own key.
    const QString otherOrder = "partner=\"1\"&out_trade_no=\"OTHER\"&total_fee=\"1.00\"";
    struct Case {
        QString name;
        // A function, not a finished text, because some addresses are built from the order string
        // of the attempt, which exists only once pay() has run.
        std::function<QString()> url;
        int code;   // -1: no answer
    };
    // Code 3 is a result that can be read but fails its check, 8 one cut off too early to be read,
    // here after 120 characters. The addresses marked -1 do not answer a waiting wallet payment,
    // so the attempt must stay open.
    const Case cases[] = {
        {"other trade", [&] { return walletReturn(kit::WalletKit::Outcome::Paid, kit::WalletKit::Layout::Json, otherOrder); }, 3},
        {"truncated signature",
         [&] {
             QString text = kit::WalletKit::resultText(kit::WalletKit::shared().lastOrderString(),
                                                       kit::WalletKit::Outcome::Paid, kit::WalletKit::Layout::Legacy);
             // The marker &sign=" is 7 characters long, so start is the first character of the
             // signature and end its closing quote.
             const qsizetype start = text.indexOf("&sign=\"") + 7;
             const qsizetype end = text.indexOf('"', start);
             // Keeps the first 20 characters and the closing quote, so the layout stays whole and
             // just the signature is too short. Of a signature of 172 characters, 152 would go.
             text.remove(start + 20, end - start - 20);
             return scheme + "://safepay/?" + QString::fromLatin1(QUrl::toPercentEncoding(text));
         },
         3},
        {"cut off", [&] { return walletReturn(kit::WalletKit::Outcome::Paid).left(120); }, 8},
        {"bank-card result", [&] { return scheme + "://uppayresult?code=success&tn=1"; }, -1},
        {"messaging answer", [&] { return QString("wx51c7d2e08b4f9a63://pay/?returnKey=&ret=0"); }, -1},
        {"in-app link in the payment case", [&] { return scheme + "://kvtm/17/x"; }, -1},
        {"another app's scheme", [&] { return QString("otherapp://result?code=success"); }, -1},
    };
    const QString order = makeOrder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        kit::WalletKit::shared().setNotifiesBackend(false);
        // The same order serves every case, since none of them pays it. A cashier left open by a
        // case without an answer is closed in here.
        pay(order, app::PayTypeAlipay);
        ASSERT_TRUE(cashierShows());
        openLink(c.url());
        // The cases without an answer check that nothing happened, so a wrong answer must first
        // get time to arrive.
        letTheNetworkRun(100);
        if (c.code < 0) {
            EXPECT_TRUE(results.isEmpty());
        } else {
            ASSERT_EQ(results.size(), 1);
            EXPECT_EQ(results.first().code, c.code);
        }
    }
    // Forged with another key.
    kit::Settings::set("payProviderKeyFile", sandbox().certsDir() + "/backend_private.pem");
    // The order number is the right one, so only the signature can give this result away.
    const QString forged = kit::WalletKit::resultText("out_trade_no=\"" + order + "\"", kit::WalletKit::Outcome::Paid,
                                                      kit::WalletKit::Layout::Json);
    // The wallet's key is put back before the attempt starts, so the prepared address is the only
    // forged part of it.
    kit::Settings::set("payProviderKeyFile", sandbox().certsDir() + "/wallet_private.pem");
    pay(order, app::PayTypeAlipay);
    ASSERT_TRUE(cashierShows());
    openLink(scheme + "://safepay/?" + QString::fromLatin1(QUrl::toPercentEncoding(forged)));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().code, 3);

    // Paid, then the same return again, and once more after the attempt
    // ended. No notice reached the back-end: the payment is processing.
    kit::WalletKit::shared().setNotifiesBackend(false);
    pay(order, app::PayTypeAlipay);
    ASSERT_TRUE(cashierShows());
    const QString paid = walletReturn(kit::WalletKit::Outcome::Paid);
    openLink(paid);
    // The second opening may come while the first is still being checked with the back-end; it
    // must not start another answer.
    openLink(paid);
    // A result that passes its check still waits for the back-end's word on the order, so the
    // answer is waited for here.
    ASSERT_TRUE(answered());
    letTheNetworkRun(200);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().code, 4);
    // A late cancellation of the same order finds no attempt waiting, so the answer already given
    // stands.
    openLink(walletReturn(kit::WalletKit::Outcome::Cancelled, kit::WalletKit::Layout::Json, "out_trade_no=\"" + order + "\""));
    EXPECT_EQ(results.size(), 1);
}

TEST_F(PayCentreTest, BankCardAndMessagingReturnsCountOnlyForTheirOwnWaitingAttempt) {
    const QString scheme = "qermotVantoroSolmereBrackwell";
    pay(makeOrder(), app::PayTypeUnionpay);
    ASSERT_TRUE(cashierShows());
    // The return must name this very transaction number, so it is taken from the plug-in once the
    // cashier is open.
    const QString tn = kit::BankCardPlugin::shared().lastTn();
    ASSERT_FALSE(tn.isEmpty());
    const QStringList ignored = {
        scheme + "://uppayresult?code=cancel&tn=999",   // another transaction
        scheme + "://uppayresult?code=cancel",          // no transaction
        scheme + "://uppayresult?code=maybe&tn=" + tn,  // no such code
        scheme + "://safepay/?x",                       // the wallet is not paying
        "wx51c7d2e08b4f9a63://pay/?returnKey=&ret=-2",  // nor the messaging platform
    };
    // One attempt stays open through all five addresses. The matching cancellation after the loop
    // is then accepted, which shows that none of them ended it unseen.
    for (const QString& url : ignored) {
        SCOPED_TRACE(url.toStdString());
        openLink(url);
        EXPECT_TRUE(results.isEmpty());
    }
    openLink(scheme + "://uppayresult?code=cancel&tn=" + tn);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().code, 6);

    const QString order = makeOrder();
    pay(order, app::PayTypeWxpay);
    ASSERT_TRUE(cashierShows());
    for (const int code : {7, 1}) {   // codes of no meaning
        openLink(QString("wx51c7d2e08b4f9a63://pay/?returnKey=&ret=%1").arg(code));
        EXPECT_TRUE(results.isEmpty());
    }
    // Each round starts a new attempt, because a return that counts ends the one waiting. The
    // first round also replaces the attempt left open by the meaningless codes.
    for (const auto& [ret, code] : std::vector<std::pair<int, int>>{{-3, 5}, {-4, 8}, {-5, 8}}) {
        pay(order, app::PayTypeWxpay);
        ASSERT_TRUE(cashierShows());
        // This return names no order, so it can only be matched to the messaging attempt now
        // waiting.
        openLink(QString("wx51c7d2e08b4f9a63://pay/?returnKey=&ret=%1").arg(ret));
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().code, code);
    }
}

TEST_F(PayCentreTest, AFailedParameterRequestEndsTheAttemptWithoutACashier) {
    struct Case {
        QString kind;
        QVariantMap more;
        int code;
    };
    const Case cases[] = {
        {"status", {{"status", 500}}, 8},
        {"unparsable", {}, 1},
        {"drop", {}, 8},
        {"code", {{"code", "1"}, {"message", "订单不存在"}}, 8},
    };
    // One order is enough for all twelve rounds, since no cashier opens and nothing is paid.
    const QString order = makeOrder();
    for (const Case& c : cases) {
        for (int type : {app::PayTypeAlipay, app::PayTypeWxpay, app::PayTypeUnionpay}) {
            SCOPED_TRACE((c.kind + QString::number(type)).toStdString());
            // The last round's fault is removed first, so each round meets one kind of failure on
            // one path.
            clearFaults();
            const QString path = type == app::PayTypeAlipay   ? "/pay/alipay/getpayparam.json"
                                 : type == app::PayTypeWxpay ? "/pay/wxpay/getpayparam.json"
                                                             : "/pay/unionpay/getpayparam.json";
            fault(path, c.kind, c.more);
            pay(order, type);
            ASSERT_TRUE(answered());
            // Code 2 is the one that would tell the person the order is paid, so no failure may
            // end in it.
            EXPECT_NE(results.first().code, 2);
            // When the back-end itself refuses, its own words reach the completion instead of a
            // general text.
            if (c.kind == "code") { EXPECT_EQ(results.first().message, "订单不存在"); }
            EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        }
    }
}

TEST_F(PayCentreTest, TheBackEndRefusesAnUnsignedNoticeAndAPaidOrderIsNotPaidTwice) {
    // The stand-in signs with a key neither the back-end nor the app knows:
    // the notice is refused and the result fails its check.
    kit::Settings::set("payProviderKeyFile", sandbox().certsDir() + "/backend_private.pem");
    const QString order = makeOrder();
    pay(order, app::PayTypeAlipay);
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(results.first().code, 3);
    // The refused notice left the order unpaid, which is why the same order can be paid properly
    // below.
    EXPECT_TRUE(paidOrders().isEmpty());

    kit::Settings::set("payProviderKeyFile", sandbox().certsDir() + "/wallet_private.pem");
    pay(order, app::PayTypeAlipay);
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(results.first().code, 2);
    // The whole list is compared, so this also rules out a payment booked for another order or
    // channel.
    EXPECT_EQ(paidOrders(), QStringList{order + "/alipay"});

    // The back-end refuses when the parameters are asked for, even through another channel, so the
    // answer comes without a cashier to wait for.
    pay(order, app::PayTypeWxpay);
    ASSERT_TRUE(answered());
    EXPECT_EQ(results.first().message, "订单已支付");
    EXPECT_EQ(paidOrders(), QStringList{order + "/alipay"});
}

TEST_F(PayCentreTest, AMissingWalletKeyFailsVerificationAndAMissingAppFailsTheMessagingPayment) {
    kit::Settings::set("walletPublicKey", "");
    kit::WalletKit::shared().setNotifiesBackend(false);
    pay(makeOrder(), app::PayTypeAlipay);
    ASSERT_TRUE(cashierShows());
    ASSERT_TRUE(tap("确认支付"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(results.first().code, 3);

    // With the app missing the attempt fails before a cashier opens, so the test waits for the
    // answer straight away.
    kit::MessagingPlatform::shared().setAppInstalled(false);
    pay(makeOrder(), app::PayTypeWxpay);
    ASSERT_TRUE(answered());
    EXPECT_EQ(results.first().code, 5);
    EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
}

TEST_F(PayCentreTest, ANewAttemptDropsTheOldOneWithoutCallingIt) {
    QList<int> first;
    // Started without pay(), so that this attempt's answers go to a list of their own and cannot
    // be mixed up with the next one's.
    QKClientPayCenter::sharePayService()->payOrderNo(makeOrder(), app::PayTypeAlipay, [&](const app::PayResult& r) { first << r.code; });
    ASSERT_TRUE(cashierShows());
    // pay() also closes the open cashier. The refusal can be read from payResult(), but the new
    // completion is not called either, as the last check shows.
    pay("", app::PayTypeAlipay);   // refused: no order number, yet the old attempt is gone
    EXPECT_EQ(QKClientPayCenter::sharePayService()->payResult().code, 8);
    EXPECT_EQ(QKClientPayCenter::sharePayService()->payResult().tradeStatusCode, -8888);
    // The old attempt's answer arrives when no attempt is waiting for it, so neither list may
    // receive it.
    kit::WalletKit::shared().finish(kit::WalletKit::Outcome::Cancelled);
    letTheNetworkRun(200);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(results.isEmpty());
}

} // namespace

namespace {

// A signing key behind a named pipe: whoever opens it waits until the key is
// written. Each time a reader opens it, the writer first checks that the main
// queue still takes its turns, which it cannot while the main thread waits
// for the key, then writes the key and closes.
class SlowKeyFile {
public:
    // If the key cannot be read or the pipe cannot be made, made() is false and no thread starts,
    // so tests must check made() before using the path. The thread starts last, when path and key
    // are set; neither changes afterwards, so it can read them without a lock.
    explicit SlowKeyFile(const QString& keyPath) {
        QFile key(keyPath);
        if (key.open(QIODevice::ReadOnly)) m_key = key.readAll();
        m_path = m_dir.path() + "/slow_key.pem";
        m_made = !m_key.isEmpty() && ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
        if (m_made) m_writer = std::thread([this] { serve(); });
    }
    // The flag comes before the join, or the loop would never end. Joining here also keeps the
    // pipe's folder alive until the thread is done, because members are destroyed after this body.
    ~SlowKeyFile() {
        m_stop = true;
        if (m_writer.joinable()) m_writer.join();
    }
    bool made() const { return m_made; }
    QString path() const { return m_path; }
    int reads() const { return m_reads; }
    // Reads during which the main queue stood still.
    int readsThatHeldTheMainThread() const { return m_held; }

private:
    void serve() {
        const QByteArray path = QFile::encodeName(m_path);
        while (!m_stop) {
            // Opening a pipe for writing without blocking fails as long as nobody reads it. A
            // blocking open would wait for a reader that may never come, as in the cases with a
            // missing key, and the destructor's join would hang.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {   // nobody reads yet
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            ++m_reads;
            // Shared, because the queued call may run after this loop has given up waiting, when a
            // plain local would be gone.
            auto turned = std::make_shared<std::atomic<bool>>(false);
            // Runs in the application object's thread, and only when its event loop takes a turn.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [turned] { *turned = true; }, Qt::QueuedConnection);
            // Waits at most 300 times 10 ms, about 3 seconds. If the main thread is the reader, it
            // is stuck until the key is written, and that happens only after this loop. The flag
            // then stays false and the read counts as one that held the main thread.
            for (int i = 0; i < 300 && !*turned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!*turned) ++m_held;
            ::fcntl(fd, F_SETFL, 0);
            // The pipe has just been set back to blocking, so a full pipe makes write() wait
            // instead of failing. One write may take only a part: of 1700 bytes, a first write of
            // 1000 leaves the next to start at 1000 with 700 to go. An error ends the loop.
            for (qsizetype done = 0; done < m_key.size();) {
                const auto n = ::write(fd, m_key.constData() + done, size_t(m_key.size() - done));
                if (n <= 0) break;
                done += n;
            }
            ::close(fd);
            // The reader takes the rest and closes before the next one opens.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_key;
    bool m_made = false;
    // The flag and both counters are shared between the test's thread and the writer, so they are
    // atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reads{0};
    std::atomic<int> m_held{0};
    std::thread m_writer;
};

TEST_F(PayCentreTest, EachStandInReadsItsSigningKeyOffTheMainThreadAndAMissingKeyStillFails) {
    struct Case {
        const char* name;
        int type;
        bool backEndTold;   // the stand-in's own notice, signed
        bool keyThere;
        int code;
        QString paid;   // what the sandbox records, empty: nothing
    };
    // The wallet signs its result as well as its notice, so without a key its result fails the
    // check with 3. The other two channels only lose the notice, so their payments stay at 4,
    // still processing.
    const Case cases[] = {
        {"wallet, notice and signed result", app::PayTypeAlipay, true, true, 2, "alipay"},
        // A signed result without the back-end's payment is not "paid".
        {"wallet, signed result only", app::PayTypeAlipay, false, true, 4, ""},
        {"messaging", app::PayTypeWxpay, true, true, 2, "wxpay"},
        {"bank card", app::PayTypeUnionpay, true, true, 2, "unionpay"},
        // No key: no notice can be signed, so the back-end has no payment,
        // and a wallet result cannot be signed either.
        {"wallet, no key", app::PayTypeAlipay, true, false, 3, ""},
        {"wallet, no key, result only", app::PayTypeAlipay, false, false, 3, ""},
        {"messaging, no key", app::PayTypeWxpay, true, false, 4, ""},
        {"bank card, no key", app::PayTypeUnionpay, true, false, 4, ""},
    };
    const QString walletKey = kit::Settings::string("payProviderKeyFile");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pipe for each case, so both counters start at zero.
        SlowKeyFile key(walletKey);
        ASSERT_TRUE(key.made());
        // For a missing key the path names nothing. The pipe still exists beside it but is never
        // opened, which the check on reads() relies on.
        kit::Settings::set("payProviderKeyFile", c.keyThere ? key.path() : key.path() + ".missing");
        kit::WalletKit::shared().setNotifiesBackend(c.backEndTold);
        const QString orderNo = payInCashier(c.type, c.backEndTold);
        ASSERT_TRUE(cashierShows());
        ASSERT_TRUE(tap("确认支付"));
        ASSERT_TRUE(answered());
        letTheNetworkRun(200);
        // Put back before the checks, because a failing ASSERT_EQ leaves the test at once and
        // would keep the pipe's path in the settings.
        kit::Settings::set("payProviderKeyFile", walletKey);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first().code, c.code);
        EXPECT_EQ(paidOrders().contains(orderNo + "/" + c.paid), !c.paid.isEmpty()) << paidOrders().join(",").toStdString();
        // Only whether the key was read counts, not how often: a wallet payment may need it for
        // both notice and result.
        EXPECT_EQ(key.reads() > 0, c.keyThere);
        EXPECT_EQ(key.readsThatHeldTheMainThread(), 0);
    }
}

} // namespace

namespace {

using app::PayParamTask;

// The pay parameters the sandbox hands out for an order, as the centre
// receives them.
QVariantMap payParams(const char* path, const QString& orderNo) {
    // Asks the back-end directly, past the centre, so no attempt starts and no cashier opens. The
    // completion writes to locals here, so the function stays until it has run.
    app::PayParamTask task(QString::fromLatin1(path));
    QVariantMap reply;
    bool done = false;
    task.startTaskWithParams({{"orderNo", orderNo}, {"type", 0}, {"wxpayVersion", 3}},
                             [&](const net::ResultPtr&, const QVariant& data) {
                                 reply = data.toMap();
                                 done = true;
                             });
    // If no answer comes in time the map stays empty, so callers check for the parameter before
    // they use it.
    kit::test::waitUntil([&] { return done; });
    return reply;
}

// Each stand-in checks what its real counterpart checks before it shows
// its cashier: parameters the back-end made pass through the centre to a
// cashier; the same with one field changed end the payment without one.
TEST_F(PayCentreTest, EachStandInChecksWhatItsRealCounterpartChecksBeforeItsCashier) {
    struct Case {
        const char* name;
        int type;
        const char* path;
        std::function<void(QVariantMap&)> change;   // none: as made
    };
    // The old value of a is kept in x before it is overwritten: with nonceStr N and prepayId P,
    // the reply ends up with nonceStr P and prepayId N. Both fields are still filled, but each
    // holds the other's value.
    auto swap = [](const char* a, const char* b) {
        return [a, b](QVariantMap& r) {
            const QVariant x = r.value(a);
            r.insert(a, r.value(b));
            r.insert(b, x);
        };
    };
    // Key and value are captured by copy, because the returned function runs long after this call
    // has ended.
    auto set = [](const char* key, QVariant value) { return [key, value](QVariantMap& r) { r.insert(key, value); }; };
    // Replaces text inside one field. Putting a 9 after the opening quote turns out_trade_no="77"
    // into out_trade_no="977", while the signature stays that of the old text.
    auto edit = [](const char* key, QString from, QString to) {
        return [key, from, to](QVariantMap& r) { r.insert(key, r.value(key).toString().replace(from, to)); };
    };
    // Each channel first runs its parameters as made. That these reach a cashier shows that the
    // rows after them fail because of their one change.
    const Case cases[] = {
        {"wallet as made", app::PayTypeAlipay, PayParamTask::alipayPath, nullptr},
        {"wallet, fee changed", app::PayTypeAlipay, PayParamTask::alipayPath,
         [](QVariantMap& r) {
             // Any amount becomes 0.01, for example total_fee="15.00", and the signature no longer
             // fits.
             r.insert("payParam", r.value("payParam").toString().replace(QRegularExpression("total_fee=\"[0-9.]+\""), "total_fee=\"0.01\""));
         }},
        {"wallet, trade changed", app::PayTypeAlipay, PayParamTask::alipayPath, edit("payParam", "out_trade_no=\"", "out_trade_no=\"9")},
        {"wallet, unsigned", app::PayTypeAlipay, PayParamTask::alipayPath, edit("payParam", "&sign=\"", "&unsigned=\"")},
        {"messaging as made", app::PayTypeWxpay, PayParamTask::wxpayPath, nullptr},
        {"messaging, nonce and prepay id swapped", app::PayTypeWxpay, PayParamTask::wxpayPath, swap("nonceStr", "prepayId")},
        {"messaging, other partner", app::PayTypeWxpay, PayParamTask::wxpayPath, set("partnerId", "1900000110")},
        {"messaging, time stamp moved", app::PayTypeWxpay, PayParamTask::wxpayPath,
         [](QVariantMap& r) { r.insert("timeStamp", QString::number(r.value("timeStamp").toString().toLongLong() + 1)); }},
        {"messaging, package", app::PayTypeWxpay, PayParamTask::wxpayPath, set("packageValue", "Sign=Other")},
        {"messaging, no sign", app::PayTypeWxpay, PayParamTask::wxpayPath, set("payParam", "")},
        {"messaging, nonce too long", app::PayTypeWxpay, PayParamTask::wxpayPath,
         [](QVariantMap& r) { r.insert("nonceStr", r.value("nonceStr").toString() + "0"); }},
        {"bank card as made", app::PayTypeUnionpay, PayParamTask::unionpayPath, nullptr},
        {"bank card, unknown number", app::PayTypeUnionpay, PayParamTask::unionpayPath, set("payParam", "123456789012345678901")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString orderNo = makeOrder();
        // payParams() asks the same path as the payment, so a fault left from the case before
        // could spoil the reply that is about to be changed.
        clearFaults();
        if (c.change) {
            QVariantMap reply = payParams(c.path, orderNo);
            ASSERT_TRUE(reply.contains("payParam"));
            c.change(reply);
            // Set only after the genuine reply was fetched, and good for one answer: the request
            // pay() makes next receives the changed parameters.
            fault(QString::fromLatin1(c.path), "reply", {{"once", true}, {"reply", reply}});
        }
        pay(orderNo, c.type);
        if (!c.change) {
            ASSERT_TRUE(cashierShows());
            const QStringList texts = textsOnScreen();
            const qint64 fen = orderState(orderNo).value("amount").toLongLong();
            // The remainder is padded to two digits: 1505 gives 15 and 5, written ¥15.05. Without
            // the padding it would read ¥15.5.
            const QString fee = QString("¥%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
            // The amount may stand inside a longer text, so each text is searched for it instead
            // of compared whole.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(fee); }))
                << "the cashier shows the amount the provider holds: " << texts.join("|").toStdString();
            ASSERT_TRUE(tap("取消"));
            ASSERT_TRUE(answered());
            EXPECT_EQ(results.first().code, 6);
            continue;
        }
        ASSERT_TRUE(answered());
        EXPECT_EQ(results.first().code, 5) << results.first().message.toStdString();
        EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
        // Holds for the whole test, not just this order, because the unchanged cases are cancelled
        // in their cashiers.
        EXPECT_TRUE(paidOrders().isEmpty());
    }

    // The bank-card plug-in asked for a mode its transaction number was not
    // issued for.
    const QString tn = payParams(PayParamTask::unionpayPath, makeOrder()).value("payParam").toString();
    ASSERT_FALSE(tn.isEmpty());
    // The plug-in is started directly below, so no completion will be called. The growing list of
    // handled returns is the sign that its answer came back to the centre.
    const int handledBefore = int(QKClientPayCenter::sharePayService()->handled().size());
    // The start itself is accepted although the centre's own payments use mode "00". The refusal
    // comes afterwards as a return address with code=fail, and no cashier opens.
    ASSERT_TRUE(kit::BankCardPlugin::shared().startPay(tn, "qermotVantoroSolmereBrackwell", "01", nullptr));
    ASSERT_TRUE(waitUntil([&] { return QKClientPayCenter::sharePayService()->handled().size() > handledBefore; }));
    EXPECT_TRUE(QKClientPayCenter::sharePayService()->handled().last().url.contains("code=fail"));
    EXPECT_TRUE(kit::PaymentCashier::showing().isEmpty());
}

} // namespace

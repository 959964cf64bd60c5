// S30001 / S30015: the account's orders ten at a time, the loading row, the
// empty views, and opening an order's detail.

#include "PaymentTesting.h"

#include "booking/OrderListViewController.h"
#include "booking/SubscribeCell.h"

#include "kit/testing/ControlTesting.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "ui/Theme.h"

namespace {

// Exercises the two order lists from the request to the table: openList opens a page for a fresh
// load, waits for an answer and lets it settle, and the tests then read sections, texts and
// recorded request bodies. An order takes a section of its own, and one further section at the end
// is the loading row while more orders remain, so a section count tells both how many orders are
// loaded and whether more can follow.
class OrderListScreenTest : public paytest::PaymentScreenTest {
protected:
    void openList(const QString& page) {
        open(page, {{"needReload", true}});
        ASSERT_TRUE(waitForAnswer("/order/orderinfo/list.json"));
        advance(0.1);
    }
    booking::OrderListViewController* list() const { return screenAs<booking::OrderListViewController>(); }
};

TEST_F(OrderListScreenTest, PagesThroughTheOrdersWithOneRequestAtATime) {
    ASSERT_TRUE(signIn());
    openList("S30001");
    EXPECT_EQ(title(), "我的预约");
    ASSERT_NE(list(), nullptr);
    // Twelve seeded orders: ten rows and the loading row.
    EXPECT_EQ(table()->numberOfSections(), 11);
    const QVariant first = requests("/order/orderinfo/list.json").last();
    EXPECT_EQ(bodyOf(first).value("pageNo"), QVariant("1"));
    EXPECT_EQ(bodyOf(first).value("pageSize"), QVariant("10"));
    EXPECT_EQ(bodyTypesOf(first).value("pageNo"), "string");
    screenshot("S30001-orders");

    // The loading row asked for twice before the answer: one request.
    fault("/order/orderinfo/list.json", "delay", {{"delayMs", 300}});
    // Section 10, counted from 0, is the loading row after the ten orders. Reloading the table and
    // scrolling there again asks for it a second time while the first request is still held back.
    scrollTo(10);
    table()->reloadData();
    scrollTo(10);
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/list.json", 2));
    // Twice the 300 ms delay, so that a duplicate request would have shown up before the requests
    // are counted.
    letTheNetworkRun(600);
    advance(0.1);
    ASSERT_EQ(requests("/order/orderinfo/list.json").size(), 2);
    const QVariant second = requests("/order/orderinfo/list.json").last();
    EXPECT_EQ(bodyTypesOf(second).value("pageNo"), "number") << "numbers from the second page on";
    EXPECT_EQ(bodyOf(second).value("pageNo").toInt(), 2);
    EXPECT_EQ(bodyOf(second).value("pageSize").toInt(), 10);
    EXPECT_EQ(table()->numberOfSections(), 12) << "both pages, no loading row";

    // Unpaid orders show their state in the accent colour.
    auto* cell = dynamic_cast<booking::SubscribeCell*>(scrollTo(0));
    ASSERT_NE(cell, nullptr);
    // The expected colour is taken from the first order's own action, so the check holds whichever
    // order the list puts first.
    const auto orders = net::modelsOf<booking::OrderResult>(list()->orderList()->items);
    EXPECT_EQ(cell->stateLabel()->textColor(), orders.first()->action == 1 ? ui::theme::accent() : ui::theme::lightGrey());
}

TEST_F(OrderListScreenTest, AnAccountWithoutOrdersSeesTheEmptyViewOfEachList) {
    ASSERT_TRUE(signIn("13800000004"));
    openList("S30001");
    EXPECT_TRUE(seesText("您暂无预约信息"));
    screenshot("S30001-empty");
    openList("S30015");
    EXPECT_EQ(title(), "我的挂号");
    EXPECT_TRUE(seesText("您暂无挂号信息"));
    EXPECT_FALSE(list()->tableView()->isVisible());
    screenshot("S30015-empty");
}

TEST_F(OrderListScreenTest, AFailedFirstPageShowsTheEmptyViewAndTheMessage) {
    ASSERT_TRUE(signIn());
    fault("/order/orderinfo/list.json", "code", {{"code", "1"}, {"message", "服务繁忙"}});
    openList("S30001");
    EXPECT_TRUE(seesText("您暂无预约信息"));
    EXPECT_TRUE(progressHistory().contains("服务繁忙"));

    // Opened again: while the first page loads, the last answer's "no
    // orders" no longer shows; then the orders do.
    goBack();
    // Removes the error before the delay is set, so that the second load is slow but succeeds.
    clearFaults();
    fault("/order/orderinfo/list.json", "delay", {{"delayMs", 1500}});
    open("S30001", {{"needReload", true}});
    EXPECT_FALSE(seesText("您暂无预约信息"));
    screenshot("S30001-loading-again");
    // The refused answer was the first, so the delayed one is the second.
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/list.json", 2));
    advance(0.1);
    EXPECT_FALSE(seesText("您暂无预约信息"));
    EXPECT_EQ(table()->numberOfSections(), 11);
}

TEST_F(OrderListScreenTest, ARowOpensItsDetailAndComingBackReloadsPageOne) {
    ASSERT_TRUE(signIn());
    openList("S30001");
    ASSERT_TRUE(scrollTo(0));
    kit::test::tapRow(table(), {0, 0});
    advance(1);
    EXPECT_EQ(topPageId(), "S30003");
    const auto order = kit::unwrap<booking::OrderResult>(topParameters().value("orderParam"));
    ASSERT_TRUE(order);
    goBack();
    // openList already used up the first answer, so a second one shows that the list sent a new
    // request on the way back.
    ASSERT_TRUE(waitForAnswer("/order/orderinfo/list.json", 2));
}

} // namespace

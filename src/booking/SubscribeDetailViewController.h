#pragma once
// S30003: one order of the order lists. Every appearance loads the order
// again and rebuilds its rows and its bottom bar from its action: 1 (unpaid)
// pay "立即支付" (S10055), cancel, and the 15-minute notice; 2 cancel; 4 and
// 10 "复诊预约" (book again at the doctor's page). Opening it for another
// order first clears the previous order's rows and bar. Booking again
// writes the booking selection once the home page has appeared (the home
// page clears the selection when it appears).

#include "CancelOrderTask.h"
#include "OrderDetailTask.h"
#include "OrderResult.h"
#include "PaymentPages.h"

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <memory>

namespace booking {

class SubscribeDetailViewController : public app::PMViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate {
    Q_OBJECT
public:
    SubscribeDetailViewController();
    ~SubscribeDetailViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadOrderDetail();
    void reloadData(const OrderResultPtr& order);
    static QList<OrderRow> makeCellTextAryFrom(OrderResult& order);
    void payOrder();
    void cancelAction();
    void cancelOrder();
    void gotoDocView();

    OrderResultPtr order() const { return m_order; }
    const QList<OrderRow>& rows() const { return m_rows; }
    kit::View* bottomBar() const { return m_bottomBackView; }

    int numberOfRows(kit::TableView*, int) override { return int(m_rows.size()); }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 35; }
    double heightForHeader(kit::TableView*, int) override { return 15; }
    QWidget* viewForHeader(kit::TableView*, int) override;

private:
    void layOutBar(double height);
    void clearShownOrder();

    OrderResultPtr m_orderParam;
    OrderResultPtr m_order;
    QList<OrderRow> m_rows;
    std::unique_ptr<OrderDetailTask> m_orderDetailTask;
    std::unique_ptr<CancelOrderTask> m_cancelOrderTask;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::View> m_bottomBackView;
    QPointer<kit::Button> m_btnPay;
    QPointer<kit::Button> m_btnCancel;
    QPointer<kit::Button> m_btnResubscribe;
    QPointer<kit::Label> m_payTips;
    double m_originY = 64;
    double m_pageHeight = 568;
};

} // namespace booking

#pragma once
// The order-placed screens, right after a submission: the order's detail as
// label and value rows, then either the wallet pay button with the 15-minute
// notice (the order still has to be paid) or "完成", which leads to the order
// list. SubscribeOrderInfoViewController (S10021) shows an appointment;
// DenghoOrderInfoViewController (S10033) a same-day registration, with its
// own rows, a fixed notice in a second section and always the same-day
// list. A screen keeps its own copy of a successful payment's result, for
// its order only; opening it for another order clears the previous order's
// rows and buttons first.

#include "OrderDetailTask.h"
#include "OrderResult.h"
#include "OrderSuccessInfo.h"
#include "PaymentPages.h"

#include "app/PMViewController.h"
#include "app/PayResult.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace booking {

class OrderInfoViewController : public app::PMViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
    Q_OBJECT
public:
    ~OrderInfoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadOrderDetail(const QString& orderNo);
    void reloadData(const OrderResultPtr& order);
    virtual QList<OrderRow> makeCellTextAryFrom(OrderResult& order) const = 0;
    void btnPayClicked();
    void btnConfirmClicked();

    const QList<OrderRow>& rows() const { return m_rows; }
    kit::Button* payButton() const { return m_btnPay; }
    OrderResultPtr orderResult() const { return m_orderResult; }

    int numberOfSections(kit::TableView*) override { return m_tips.isEmpty() ? 1 : 2; }
    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 1; }
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override { table->deselectRow(ip, true); }

protected:
    // `tips`: the second section's notice (none: one section); `fixedList`:
    // the order list always opened (empty: by the order's type).
    OrderInfoViewController(QString tips, QString fixedList);

private:
    QString listPage() const;
    void clearShownOrder();

    QString m_tips;
    QString m_fixedList;
    OrderSuccessInfoPtr m_orderScuInfo;
    OrderResultPtr m_orderResult;
    std::optional<app::PayResult> m_payResult;
    bool m_bReload = true;
    QList<OrderRow> m_rows;
    std::unique_ptr<OrderDetailTask> m_orderDetailTask;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::View> m_bottomBackView;
    QPointer<kit::Button> m_btnPay;
    QPointer<kit::Button> m_btnConfirm;
    QPointer<kit::Label> m_payTips;
};

class SubscribeOrderInfoViewController : public OrderInfoViewController {
    Q_OBJECT
public:
    SubscribeOrderInfoViewController();
    QList<OrderRow> makeCellTextAryFrom(OrderResult& order) const override;
};

class DenghoOrderInfoViewController : public OrderInfoViewController {
    Q_OBJECT
public:
    DenghoOrderInfoViewController();
    QList<OrderRow> makeCellTextAryFrom(OrderResult& order) const override;
};

} // namespace booking

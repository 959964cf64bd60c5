#pragma once
// S10055 "选择支付方式": the fee of an order that exists, the pay channels the
// back-end offers, and paying the ticked one through the payment centre.
// After "支付成功" the home page opens, then the order list of the booking's
// kind. The pay button is enabled again on every appearance and when the
// app comes back to the foreground without an outcome.

#include "GetPayWaysTask.h"
#include "OrderResult.h"
#include "OrderSuccessInfo.h"

#include "app/PMViewController.h"
#include "app/PayResult.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <optional>


namespace booking {

class PayTypeViewController : public app::PMViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
    Q_OBJECT
public:
    PayTypeViewController();
    ~PayTypeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void payButtonClicked();
    kit::Button* payButton() const { return m_btnPay; }
    kit::TableView* tableView() const { return m_tableView; }

    int numberOfRows(kit::TableView*, int) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didDeselectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    // Left while paying: the indicator goes with the visit.
    void visitDidEnd() override;

private:
    void loadPayWays();
    void payFinished(const app::PayResult& result);
    QString payKeyAt(int row) const;

    OrderResultPtr m_orderResult;
    OrderSuccessInfoPtr m_orderSuccessInfo;
    std::optional<QVariantList> m_payWayList;
    int m_checkedRow = -1;
    std::unique_ptr<GetPayWaysTask> m_payWaysTask;
    QPointer<kit::Label> m_feeLabel;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::Button> m_btnPay;
    bool m_paying = false;
};

} // namespace booking

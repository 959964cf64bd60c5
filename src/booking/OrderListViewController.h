#pragma once
// The signed-in user's orders, ten a page, newest first; a row opens the
// order's detail (S30003). Both lists ask the same request; the back-end
// decides what they hold. Page one loads whenever the screen is shown with
// "needReload" in its parameters; the loading row at the end asks for the
// next page, one request at a time, and only the page after the last one
// loaded is appended. SubscribeOrderListViewController (S30001, "我的预约")
// and DenghoOrderListViewController (S30015, "我的挂号", whose table hides
// while it has nothing to show) are the two lists.

#include "MyOrdersTask.h"
#include "OrderResult.h"

#include "app/PMViewController.h"
#include "net/List.h"

#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <memory>

namespace booking {

class OrderListViewController : public app::PMViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool shouldLoadNextPage() const;
    kit::TableView* tableView() const { return m_tableView; }
    std::shared_ptr<net::List> orderList() const { return m_orderList; }

    int numberOfSections(kit::TableView*) override;
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override { return 110; }
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    OrderListViewController(QString title, QString emptyText, bool hidesTable);

private:
    void loadFirstPage();
    void loadNextPage();
    void takeList(const std::shared_ptr<net::List>& list);
    void showNoDataView(bool show);
    int orderCount() const;

    QString m_title;
    QString m_emptyText;
    bool m_hidesTable;
    std::shared_ptr<net::List> m_orderList;
    QList<OrderResultPtr> m_orders;   // m_orderList's orders, made once a page
    std::unique_ptr<MyOrdersTask> m_task;
    bool m_loading = false;
    int m_generation = 0;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::View> m_noDataView;
};

class SubscribeOrderListViewController : public OrderListViewController {
    Q_OBJECT
public:
    SubscribeOrderListViewController();
};

class DenghoOrderListViewController : public OrderListViewController {
    Q_OBJECT
public:
    DenghoOrderListViewController();
};

} // namespace booking

#pragma once
// The hospital menu ("S10006", "医院导航"): the hospital card, then "地图导航"
// and "周边导航". Loads the hospital record when pushed (not when revealed
// again), and only while the shared record asks for a reload.

#include "Hospital.h"
#include "NavigationContactCell.h"

#include "app/PMViewController.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace home {

class HospitalTask;
class NavigationDefaultCell;

class NavigationViewController : public app::PMViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public NavigationContactCellDelegate {
    Q_OBJECT
public:
    NavigationViewController();
    ~NavigationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void gethospitalInfo();
    void fetchLoginInfoEvent();
    void showDetail(kit::Button* sender) override;

    HospitalPtr hospital() const { return m_hospital; }
    kit::TableView* navTableView() const { return m_navTableView; }

    int numberOfSections(kit::TableView*) override { return 3; }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

private:
    void showTable();

    HospitalPtr m_hospital;
    QPointer<kit::TableView> m_navTableView;
    std::unique_ptr<HospitalTask> m_task;
};

} // namespace home

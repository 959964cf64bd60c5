#pragma once
// The waiting queue of one patient (S40004, "排队候诊"): the patient's tickets
// (number called, own number, waiting room, people waiting), loaded at each
// showing and by pulling the table down.
//
// The patient is the one named by "contactId" (the card check), else the
// "contact" handed over (the queue chooser); "cardNo" narrows the tickets to
// that card. With neither patient nor card nothing is sent, and the page
// shows that there are no tickets.

#include "VisitRecords.h"

#include "app/PMViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace records {

class MyWaitingInfoCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit MyWaitingInfoCell(const QString& reuseIdentifier);
    void createMyWaitingInfoCell(const TicketPtr& ticket);

    kit::Label* nameLabel() const { return m_nameLabel; }
    kit::Label* departLabel() const { return m_departLabel; }
    kit::Label* waitingNumLabel() const { return m_waitingNumLabel; }
    kit::Label* myNumLabel() const { return m_myNumLabel; }
    kit::Label* allWaitingNumLabel() const { return m_allWaitingNumLabel; }
    kit::Label* waitingRoomAddressLabel() const { return m_waitingRoomAddressLabel; }

private:
    QPointer<kit::Label> m_nameLabel;
    QPointer<kit::Label> m_departLabel;
    QPointer<kit::Label> m_waitingNumLabel;
    QPointer<kit::Label> m_myNumLabel;
    QPointer<kit::Label> m_allWaitingNumLabel;
    QPointer<kit::Label> m_waitingRoomAddressLabel;
};

class NewWaitInfoViewController : public app::PMViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("MyWaitingInfoCell"); }
    static QString emptyText() { return QStringLiteral("暂无候诊信息"); }
    static QString failureText() { return QStringLiteral("请求数据失败"); }

    NewWaitInfoViewController();
    ~NewWaitInfoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void getWaitingInfo();
    void reloadList(const QList<TicketPtr>& list);

    const QList<TicketPtr>& waittingInfoList() const { return m_list; }
    kit::TableView* waitingTableView() const { return m_table; }
    kit::RefreshControl* refreshControl() const { return m_refresh; }
    bool emptyStateShown() const { return m_noDataView && !m_noDataView->isHidden(); }

    int numberOfSections(kit::TableView*) override { return int(m_list.size()); }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void refresh();

    QString m_contactId;
    QString m_cardNo;
    QList<TicketPtr> m_list;
    QPointer<kit::TableView> m_table;
    QPointer<kit::RefreshControl> m_refresh;
    QPointer<kit::View> m_noDataView;
    std::unique_ptr<TicketsTask> m_ticketsTask;
};

} // namespace records

#pragma once
// The report list (S10024): one patient's reports of one kind, newest first;
// a row opens the report's content (S10025).
//
// The patient of the query is the one handed over under "contact", else, for
// the card-number query (S10007, which hands "cardNo" and "name"), the
// patient the back-end finds for that card and name, else the patient chosen
// in the booking selection (the card check leaves it there). Without any of
// them nothing is sent and the list stays empty. Every opening starts with
// an empty list.

#include "ReportRecords.h"

#include "app/PMViewController.h"
#include "session/Contact.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace records {

class CardTask;
class CheckUpReportListTask;

class ReportListCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit ReportListCell(const QString& reuseIdentifier);
    // The first ten characters of the report time (all of a shorter one) and
    // the report's name.
    void setReport(const QString& reportTime, const QString& reportName);
    kit::Label* dateLabel() const { return m_date; }
    kit::Label* nameLabel() const { return m_name; }

private:
    QPointer<kit::Label> m_date;
    QPointer<kit::Label> m_name;
};

class ReportListViewController : public app::PMViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("ReportListCell"); }
    static QString emptyText() { return QStringLiteral("暂无报告单"); }
    static QString failureText() { return QStringLiteral("获取检查报告失败"); }

    ReportListViewController();
    ~ReportListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Newest first: each position in turn takes the latest entry after it,
    // exchanging as soon as a later one is found (entries whose time does not
    // read count as the earliest).
    static QList<ReportListItemsPtr> orderedNewestFirst(QList<ReportListItemsPtr> entries);

    const QList<ReportListItemsPtr>& reportList() const { return m_reportList; }
    bool emptyStateShown() const { return m_emptyState && !m_emptyState->isHidden(); }
    kit::TableView* reportListTable() const { return m_reportListTable; }

    int numberOfSections(kit::TableView*) override { return 1; }
    int numberOfRows(kit::TableView*, int) override { return int(m_reportList.size()); }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

protected:
    void resetForNewVisit() override;

private:
    void requestReports(const QVariantMap& body);
    void showEmptyState();
    void hideEmptyState();

    QString m_cardNo;
    QString m_subType;
    session::ContactPtr m_contact;
    ReportListPtr m_list;
    QList<ReportListItemsPtr> m_reportList;
    QPointer<kit::TableView> m_reportListTable;
    QPointer<kit::View> m_emptyState;
    std::unique_ptr<CardTask> m_cardTask;
    std::unique_ptr<CheckUpReportListTask> m_checkupTask;
};

} // namespace records

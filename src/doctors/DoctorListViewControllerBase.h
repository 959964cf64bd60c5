#pragma once
// What the two doctor lists share: the count label over a table of doctor
// rows, ten a page, with a spinner row at the end while a further page
// exists that asks for that page when it comes into view; a fresh opening
// clears the list, titles the page with the department and asks for the
// first page; a tap records the doctor for booking.

#include "DoctorPager.h"

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QPointer>

class DoctorInfoCell;

namespace kit {
class Label;
}

class DoctorListViewControllerBase : public app::PMViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString doctorCellIdentifier() { return QStringLiteral("doctorCellIdentifier"); }
    static QString loadingIdentifier() { return QStringLiteral("loadingIdentifier"); }

    explicit DoctorListViewControllerBase(DoctorPager::Kind kind);
    ~DoctorListViewControllerBase() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::Label* lblTitle() const { return m_lblTitle; }
    kit::TableView* tableView() const { return m_tableView; }
    std::shared_ptr<net::List> docList() const { return m_pager.docList(); }
    bool ShouldLoadNextPage() const { return m_pager.shouldLoadNextPage(); }
    bool isLoadingPage() const { return m_pager.isLoading(); }
    DoctorPager& pager() { return m_pager; }

    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView*, kit::TableViewCell* cell, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

protected:
    QString deptName() const;
    // The rows of the department "产科" or "围产医学" take the on-site look.
    bool isOnSiteDepartment() const;
    // Before the first page is asked for: the request's own keys.
    virtual QVariantMap firstPageQuery() = 0;
    virtual QString countFormat() const = 0;   // filled with recordCount
    // The slot mark of a row after it was filled.
    virtual void setMark(DoctorInfoCell* cell, const doctors::DoctorPtr& doctor) = 0;
    // The page a tapped doctor opens; may write more keys first.
    virtual QString pageForTappedDoctor(const doctors::DoctorPtr& doctor, QVariantMap& params) = 0;
    // The page was cleared on a fresh opening.
    virtual void didClear() {}

private:
    void pageTaken(bool firstPage);

    DoctorPager m_pager;
    QPointer<kit::Label> m_lblTitle;
    QPointer<kit::TableView> m_tableView;
};

/*
 * Sets up a page that serves as its own table data source, table delegate, web view delegate and
 * card delegate. The table has two sections of one row each, so a section number is enough to tell
 * the rows apart, and each section sits under a 10-point header. The views are held through
 * QPointer: a pointer reads null before its view is made and again once the view is destroyed, so
 * callers of the accessors have to expect null.
 */
#pragma once
// The hospital card page ("S10012"): the hospital card above the hospital's
// introduction, an HTML text rendered at its measured height. The record
// comes in the parameters under "Hospital".

#include "Hospital.h"
#include "NavigationContactCell.h"

#include "app/PMViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/WebView.h"

#include <QPointer>

namespace home {

class NavigationHospitalBriefCell;

class HospitalInfoViewController : public app::PMViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public kit::WebViewDelegate,
                                   public NavigationContactCellDelegate {
    Q_OBJECT
public:
    ~HospitalInfoViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    HospitalPtr hospital() const { return m_hospital; }
    kit::TableView* tableView() const { return m_tableView; }
    kit::WebView* webView();
    NavigationContactCell* card() const { return m_card; }

    int numberOfSections(kit::TableView*) override { return 2; }
    int numberOfRows(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 10; }
    QWidget* viewForHeader(kit::TableView*, int) override;
    // Takes the highlight off again at once; selecting a row has no other effect here.
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override { table->deselectRow(ip, true); }

    void webViewDidFinishLoad(kit::WebView* webView) override;

private:
    NavigationContactCell* cardCell();

    HospitalPtr m_hospital;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::WebView> m_webView;
    QPointer<NavigationContactCell> m_card;
    QPointer<NavigationHospitalBriefCell> m_brief;
};

} // namespace home

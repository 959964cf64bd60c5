#pragma once
// The self-test result (S10010): the advice of the questionnaire's last node
// and its recommended departments; a department opens its doctors for
// booking (S10011). Its back action leads to the body map (S10001).

#include "Diagnose.h"

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QPointer>

namespace triage {

class SelfTestResultViewController : public app::PMViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString deptCellIdentifier() { return QStringLiteral("deptCellIdentifier"); }
    static QString textCellIdentifier() { return QStringLiteral("textCellIdentifier"); }

    SelfTestResultViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    DiagnosePtr curDiagnose() const { return m_curDiagnose; }
    kit::TableView* tableView() const { return m_tableView; }
    // Height of the advice row: the text in system font 15 within the
    // table's width less 40 (at most 1000 high), plus 20.
    double adviceHeight() const;

    int numberOfSections(kit::TableView*) override { return 2; }
    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 30; }
    double heightForFooter(kit::TableView*, int) override { return 15; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    QWidget* viewForFooter(kit::TableView*, int section) override;
    bool shouldHighlightRow(kit::TableView*, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

private:
    void reloadTestResult(const DiagnosePtr& diagnose);
    QList<session::DepartmentPtr> departments() const;

    DiagnosePtr m_curDiagnose;
    QFont m_textFont;
    QPointer<kit::TableView> m_tableView;
};

} // namespace triage

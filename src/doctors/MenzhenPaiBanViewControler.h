#pragma once
// The outpatient timetable of one department (S30035): a weekly grid, one row
// per weekday with a morning and an afternoon column. For the expert group
// the cells name the experts; for any other group a mark shows a clinic.
// Read-only: no selection, no tap.

#include "MenZhen.h"

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QPointer>
#include <memory>

class GetKeShiPaiBanTask;
class MenzhenCell;

namespace kit {
class Label;
}

class MenzhenPaiBanViewControler : public app::PMViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
    Q_OBJECT
public:
    MenzhenPaiBanViewControler();
    ~MenzhenPaiBanViewControler() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::TableView* tableView() const { return m_tableView; }
    MenZhenPtr menzhen() const { return m_menzhen; }

    int numberOfRows(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForRow(kit::TableView*, const kit::IndexPath& ip) override;
    double heightForHeader(kit::TableView*, int) override { return 40; }
    QWidget* viewForHeader(kit::TableView*, int section) override;
    bool shouldHighlightRow(kit::TableView*, const kit::IndexPath&) override { return false; }

private:
    QString mode() const { return title(); }

    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::TableView> m_tableView;
    MenZhenPtr m_menzhen;
    std::unique_ptr<GetKeShiPaiBanTask> m_keshiPaibanTask;
    int m_generation = 0;
};

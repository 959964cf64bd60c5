#pragma once
// A page titled "初/复诊" that keeps the "curRequiredEntrys" list it is
// handed and shows nothing but its title and background.

#include "app/PMViewController.h"

#include <QVariantList>

namespace kit {
class TableView;
}

namespace booking {

class VisitCardNOViewController : public app::PMViewController {
    Q_OBJECT
public:
    VisitCardNOViewController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void reloadData(const QVariant& entries);
    QVariant requiredEntrys() const { return m_requiredEntrys; }
    // Nothing fills it: the page makes no table.
    kit::TableView* tableView() const { return nullptr; }

private:
    QVariant m_requiredEntrys;
};

} // namespace booking

#pragma once
// The personal centre (S10054, also S30002; title "我"): five fixed rows
// leading to the user's appointments, extra-slot applications, surgery
// messages, patients and the settings. It shows nothing of the user and
// does not test the sign-in itself: the pages it opens ask the back-end.

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QPointer>

class CenterViewController : public app::PMViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;

    kit::TableView* tableView() const { return m_tableView; }

    int numberOfRows(kit::TableView*, int) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    static QStringList rowTitles();

private:
    void openJiahao();

    QPointer<kit::TableView> m_tableView;
};

#pragma once
// Base of the confirm screens' pickers: a list of the items handed over in
// one page parameter, one tap chooses, the choice is written where the
// confirm screen reads it, and the picker goes back half a second later.
// While that return is pending further taps do nothing; a tap outside the
// list chooses nothing. The return happens only while the picker is still
// shown (going back by hand in between leaves it at that).

#include "app/PMViewController.h"

#include "kit/ui/TableView.h"

#include <QPointer>
#include <QVariant>

namespace booking {

class PickerViewController : public app::PMViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate {
    Q_OBJECT
public:
    PickerViewController(QString title, QString parameterKey, QString reuseIdentifier);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    kit::TableView* tableView() const { return m_tableView; }
    // A row was chosen and the return is on its way (the list takes no taps).
    bool isReturnPending() const;

    int numberOfRows(kit::TableView*, int) override { return itemCount(); }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    // Chooses row `row` as a tap does.
    void choose(int row);

protected:
    // The parameter's value when it is of the picker's kind: keep it.
    virtual bool takeParameter(const QVariant& value) = 0;
    virtual int itemCount() const = 0;
    virtual QString itemText(int row) const = 0;
    // Writes the choice of an existing row.
    virtual void store(int row) = 0;
    // The row shown as chosen when the picker opens; -1 for none.
    virtual int markedRow() const { return -1; }

private:
    const QString m_parameterKey;
    const QString m_reuseIdentifier;
    QPointer<kit::TableView> m_tableView;
};

} // namespace booking

#pragma once
// A single-choice list over the whole window: a pink header with the title
// and one row a text. A row tap tells the delegate, which closes the list;
// touches beside the list do nothing.

#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

#include <QPointer>
#include <QStringList>

namespace triage {

class SingleSelectModalView;

class SingleSelectModalViewDelegate {
public:
    virtual ~SingleSelectModalViewDelegate() = default;
    virtual void singleSelectModalViewDidSelectIndex(SingleSelectModalView* view, int index) = 0;
};

class SingleSelectModalView : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("singleSelectCellID"); }

    // Covers the main screen; the list (300 wide, 45 a row under a 40-point
    // header) sits in its middle.
    explicit SingleSelectModalView(const QStringList& dataSource);

    QStringList dataSource() const { return m_dataSource; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    SingleSelectModalViewDelegate* delegate = nullptr;   // not owned

    // Over the key window: the list grows in as the window dims.
    void show();
    // The list shrinks away and the view leaves the window.
    void dimiss();
    bool isShowing() const { return m_showing; }
    kit::TableView* tableView() const { return m_table; }

    int numberOfRows(kit::TableView*, int) override { return int(m_dataSource.size()); }
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override;
    QWidget* viewForHeader(kit::TableView*, int) override;
    double heightForHeader(kit::TableView*, int) override { return 40; }
    void didSelectRow(kit::TableView*, const kit::IndexPath& ip) override;

private:
    QStringList m_dataSource;
    QString m_title;
    kit::TableView* m_table = nullptr;
    QPointer<kit::Label> m_titleLabel;
    bool m_showing = false;
    // Counts showings: the end of an earlier dismissal leaves a later
    // showing alone.
    int m_generation = 0;
};

} // namespace triage

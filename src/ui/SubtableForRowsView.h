#pragma once
// A two-level list side by side: sections (department groups) on the left,
// the rows of the chosen section (its departments) on the right. It keeps no
// data: every count and text is asked of the delegate when a table needs it.
// The current section is the row selected on the left, else section 0.

#include "SubtableForRowsViewDelegate.h"

#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

namespace ui {

class SubtableForRowsView : public kit::View,
                            private kit::TableViewDataSource,
                            private kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit SubtableForRowsView(const QRectF& frame, QWidget* parent = nullptr);

    kit::TableView* superTable();
    kit::TableView* subTable();

    // Not owned; it must outlive the view or be cleared first.
    SubtableForRowsViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(SubtableForRowsViewDelegate* delegate) { m_delegate = delegate; }

    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor& color);

    // Selects that left row (animated, scrolled to the top). The right table
    // and the delegate are not told.
    void setDefaultIndexPath(const kit::IndexPath& indexPath);
    // Reloads the left table, then the right one.
    void reloadTable();

    unsigned currentSection() const;

private:
    int numberOfRows(kit::TableView* table, int section) override;
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

    kit::TableView* makeTable(const QRectF& frame);

    kit::TableView* m_superTable = nullptr;
    kit::TableView* m_subTable = nullptr;
    SubtableForRowsViewDelegate* m_delegate = nullptr;
    QColor m_selectionColor = Qt::white;
};

} // namespace ui

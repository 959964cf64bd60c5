/*
 * Runs two tables from one data source and delegate, telling them apart by pointer. The row
 * selected on the left is the only record of the current section; the right table's counts and
 * texts are asked for with it. A tap on the left reloads the right table and then informs the
 * delegate, while a tap on the right is reported as a section and row pair. Both tables are
 * created in the constructor, before a delegate can be set, so the callbacks must cope with having
 * none.
 */
#include "SubtableForRowsView.h"

#include "Theme.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace ui {

namespace {
const QString kSuperIdentifier = QStringLiteral("superIdentifier");
// Each table has its own identifier because the cells are built differently: only the left ones
// carry a top line and a selected background.
const QString kSubIdentifier = QStringLiteral("subIdentifier");
const QString kTopLine = QStringLiteral("superCellTopLine");
// The phone's dark grey is a third of white; Qt's darkGray (128) is nearly
// the grey of disabled text and made the chosen row look switched off.
const QColor kDarkGray(85, 85, 85);
} // namespace

SubtableForRowsView::SubtableForRowsView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    setBorderWidth(1);
    setBorderColor(theme::panelBorder());
    setClipsToBounds(true);
    addSubview(superTable());
    addSubview(subTable());
}

kit::TableView* SubtableForRowsView::makeTable(const QRectF& frame) {
    auto* table = new kit::TableView(frame, kit::TableView::Style::Plain);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    // The data source and delegate bases are private, so only code inside this class can pass
    // itself on like this.
    table->setDataSource(this);
    table->setDelegate(this);
    return table;
}

kit::TableView* SubtableForRowsView::superTable() {
    if (!m_superTable) {
        const QRectF f = frame();
        // Sizes are taken from the frame at creation: a view 320 wide gives two tables of 160, the
        // right one starting at 160.
        m_superTable = makeTable(QRectF(0, 0, f.width() / 2, f.height()));
        m_superTable->setBackgroundColor(theme::panelGrey());
    }
    return m_superTable;
}

kit::TableView* SubtableForRowsView::subTable() {
    if (!m_subTable) {
        const QRectF f = frame();
        m_subTable = makeTable(QRectF(f.width() / 2, 0, f.width() / 2, f.height()));
        m_subTable->setBackgroundColor(m_selectionColor);
    }
    return m_subTable;
}

void SubtableForRowsView::setSelectionColor(const QColor& color) {
    m_selectionColor = color;
    // Covers the area behind the rows; the rows themselves take the colour in cellForRow().
    subTable()->setBackgroundColor(color);
}

void SubtableForRowsView::setDefaultIndexPath(const kit::IndexPath& indexPath) {
    superTable()->selectRow(indexPath, true, kit::TableView::ScrollPosition::Top);
}

void SubtableForRowsView::reloadTable() {
    superTable()->reloadData();
    subTable()->reloadData();
}

unsigned SubtableForRowsView::currentSection() const {
    // Reads the member, not superTable(), since this const method must not create the table.
    if (!m_superTable) return 0;
    const kit::IndexPath selected = m_superTable->indexPathForSelectedRow();
    return selected.isValid() ? unsigned(selected.row) : 0;
}

int SubtableForRowsView::numberOfRows(kit::TableView* table, int) {
    // With no delegate both tables are simply empty.
    if (!m_delegate) return 0;
    if (table == m_superTable) return int(m_delegate->numberOfSectionsInSubtable(this));
    return int(m_delegate->subtableNumberOfRowsInSection(this, currentSection()));
}

kit::TableViewCell* SubtableForRowsView::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    const double width = table->frame().width();
    if (table == m_superTable) {
        kit::TableViewCell* cell = table->dequeueReusableCell(kSuperIdentifier);
        // Only what stays the same for each left row is set up here. Colours, widths and text are
        // set further down, since a reused cell still carries those of its earlier row.
        if (!cell) {
            cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kSuperIdentifier);
            cell->textLabel()->setFont(kit::systemFont(16));
            cell->textLabel()->setHighlightedTextColor(kDarkGray);
            auto* line = new kit::View();
            // The name is how the line is found again when the cell is reused.
            line->setObjectName(kTopLine);
            line->setBackgroundColor(theme::rowLine());
            cell->contentView()->addSubview(line);
            cell->setSelectedBackgroundView(new kit::View());
        }
        cell->setBackgroundColor(table->backgroundColor());
        // Filled with the same colour as the right table, so the chosen section looks joined to
        // its rows.
        if (auto* selected = qobject_cast<kit::View*>(cell->selectedBackgroundView())) {
            selected->setFrame(QRectF(0, 0, width, table->rowHeight()));
            selected->setBackgroundColor(m_selectionColor);
        }
        if (auto* line = cell->contentView()->findChild<kit::View*>(kTopLine))
            line->setFrame(QRectF(0, 0, width, 1));
        cell->textLabel()->setText(m_delegate ? m_delegate->subtableTextForSection(this, unsigned(ip.row))
                                              : QString());
        return cell;
    }
    kit::TableViewCell* cell = table->dequeueReusableCell(kSubIdentifier);
    if (!cell) {
        cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kSubIdentifier);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        cell->textLabel()->setFont(theme::bodyFont());
        cell->textLabel()->setHighlightedTextColor(kDarkGray);
    }
    cell->setBackgroundColor(m_selectionColor);
    cell->contentView()->setBackgroundColor(m_selectionColor);
    // The left row becomes the section: with row 2 chosen on the left, row 5 on the right is asked
    // for as {2, 5}.
    const kit::IndexPath path{int(currentSection()), ip.row};
    cell->textLabel()->setText(m_delegate ? m_delegate->subtableTextForIndexPath(this, path) : QString());
    return cell;
}

void SubtableForRowsView::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (table == m_superTable) {
        // The right table is refreshed before the delegate hears of the change. The reload depends
        // on the left table already reporting the new row as selected, because currentSection()
        // reads it from there.
        subTable()->reloadData();
        if (m_delegate) m_delegate->subtableDidSelectedSection(this, unsigned(ip.row));
        return;
    }
    // A right row is an action and does not stay selected; the left row keeps its selection, as it
    // defines the current section.
    table->deselectRow(ip, true);
    if (m_delegate) m_delegate->subtableDidSelectedIndexPath(this, {int(currentSection()), ip.row});
}

} // namespace ui

/*
 * Shows a list of choices and returns to the previous page after one is taken. Each appearance
 * offers the page parameter to the subclass through takeParameter, and only an accepted value
 * reloads the list. A tap then runs through choose to the subclass's store, and the table's busy
 * state serves as the record that a return is pending.
 */
#include "PickerViewController.h"

#include "app/PageManager.h"
#include "ui/CustomSelectionCell.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"

namespace booking {

PickerViewController::PickerViewController(QString title, QString parameterKey, QString reuseIdentifier)
    : m_parameterKey(std::move(parameterKey)), m_reuseIdentifier(std::move(reuseIdentifier)) {
    setTitle(title);
}

void PickerViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(ui::theme::choiceBackground());
    const double top = ui::theme::kTopBarHeight + 10;
    const QRectF bounds = view()->frame();
    // A view not yet sized falls back to 320 by 568; at 320 the table is 300 wide, with 10 free on
    // either side.
    const double width = bounds.width() > 0 ? bounds.width() : 320;
    const double height = bounds.height() > 0 ? bounds.height() : 568;
    m_tableView = new kit::TableView(QRectF(10, top, width - 20, height - top), kit::TableView::Style::Plain);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(ui::theme::choiceBackground());
    m_tableView->setRowHeight(60);
    const QString id = m_reuseIdentifier;
    // cellForRow dequeues under this same identifier and casts without a check, so the factory has
    // to build a CustomSelectionCell.
    m_tableView->registerCell(id, [id] {
        auto* cell = new ui::CustomSelectionCell(kit::TableViewCell::Style::Default, id);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        return cell;
    });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    view()->addSubview(m_tableView);
}

void PickerViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariant value = parameters().value(m_parameterKey);
    // A missing or refused parameter leaves the rows and the selection as they were.
    if (!parameters().contains(m_parameterKey) || !takeParameter(value)) return;
    if (!m_tableView) return;
    m_tableView->reloadData();
    // Marked only after the reload, so that the row is checked against the new item count; -1
    // marks none.
    const int marked = markedRow();
    if (marked >= 0 && marked < itemCount()) m_tableView->selectRow({0, marked});
}

kit::TableViewCell* PickerViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<ui::CustomSelectionCell*>(table->dequeueReusableCell(m_reuseIdentifier));
    cell->setTitleText(itemText(ip.row));
    return cell;
}

void PickerViewController::didSelectRow(kit::TableView*, const kit::IndexPath& ip) { choose(ip.row); }

bool PickerViewController::isReturnPending() const { return m_tableView && m_tableView->isBusy(); }

void PickerViewController::choose(int row) {
    // Refusing while the return is pending keeps a second call from overwriting the stored choice.
    if (isReturnPending() || row < 0 || row >= itemCount()) return;
    store(row);
    // The choice is made: the list takes no further taps until the return.
    kit::after(0.5, busyUntilReply(m_tableView, [this] {
        if (bDidAppear()) gotoBackPage();
    }));
}

} // namespace booking

/*
 * Shows a one-shot pop-up list over the key window. showAnimated adds the overlay and grows the
 * table, and a tap outside the table or on a selectable row leads to dismissAnimated. The end of
 * that animation reports the selected index, removes the overlay and schedules its deletion, so a
 * caller must not keep the pointer after closing. The table and its border are separate views that
 * placeTable and setTableShown keep in step. Delayed steps are guarded by lifetime(), since the
 * object may go before they run.
 */
#include "PopTableView.h"

#include "ui/PopTableViewCell.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace home {

namespace {
constexpr double kShowDelay = 0.1;    // the table shows this long after the opening starts
constexpr double kHideDelay = 0.14;   // and hides this long after the closing starts
constexpr double kFadeDuration = 0.1;
} // namespace

PopTableView::PopTableView(const QSizeF& size, const QPointF& popLocation)
    : kit::View(kit::Window::keyWindow() ? kit::Window::keyWindow()->bounds() : QRectF()),
      m_szTable(size), m_popLocation(popLocation) {
    setBackgroundColor(kit::rgb(50, 50, 50, 0.6));
    auto* tap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer&) { handleGesture(); });
    // Taps on the rows belong to the table.
    tap->setShouldReceiveTouch([this](const QPointF& location) {
        // While the table is hidden its frame counts as dimmed area, so a tap there closes the
        // pop-up too.
        return !(m_tableView && m_tableView->isVisible() && m_tableView->frame().contains(location));
    });
    tap->attachTo(this);
}

PopTableView::~PopTableView() {
    // The table is a child view and is destroyed after this class's own part, so it must not be
    // left pointing at a data source and delegate that are already gone.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

// Full width but no height: a 200 by 150 table popping from (10, 60) starts and ends as 200 by 0
// at (10, 60).
QRectF PopTableView::collapsedFrame() const { return QRectF(m_popLocation, QSizeF(m_szTable.width(), 0)); }

kit::TableView* PopTableView::tableView() {
    if (!m_tableView) {
        m_tableView = new kit::TableView(collapsedFrame(), kit::TableView::Style::Plain, this);
        m_tableView->setDataSource(this);
        m_tableView->setDelegate(this);
        // White behind the rows, painted by the table itself so its border
        // stays in sight.
        m_tableView->setBackgroundColor(Qt::white);
        m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
        m_tableView->setBorderWidth(2);
        m_tableView->setBorderColor(ui::theme::accent());
        m_tableView->hide();
        m_border = new kit::View(collapsedFrame(), this);
        m_border->setBackgroundColor(Qt::transparent);
        m_border->setBorderWidth(2);
        m_border->setBorderColor(ui::theme::accent());
        // The border lies over the whole table, so without this it would take the taps meant for
        // the rows.
        m_border->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_border->hide();
    }
    return m_tableView;
}

void PopTableView::placeTable(const QRectF& frame) {
    if (m_tableView) m_tableView->setFrame(frame);
    if (m_border) m_border->setFrame(frame);
}

void PopTableView::setTableShown(bool shown) {
    if (m_tableView) m_tableView->setVisible(shown);
    if (m_border) {
        m_border->setVisible(shown);
        m_border->raise();
    }
}

void PopTableView::setDataSource(const QList<BranchPtr>& items) {
    m_dataSource = items;
    if (m_tableView) m_tableView->reloadData();
}

// setSelectedIndex takes any number and the list can be replaced later, so the range is checked
// here: with three items, -1 and 3 are both refused.
bool PopTableView::isSelectable(int index) const {
    if (index < 0 || index >= m_dataSource.size()) return false;
    const BranchPtr& item = m_dataSource.at(index);
    return item && !item->flag.isEmpty();
}

void PopTableView::showAnimated(bool animated) {
    kit::Window* window = kit::Window::keyWindow();
    if (!window) return;
    // The window may have changed size, or not existed, when the overlay was constructed.
    setFrame(window->bounds());
    window->addSubview(this);
    raise();
    show();
    if (!animated) return;
    // Made before the animation starts, because placeTable and setTableShown skip a table that
    // does not exist.
    tableView();
    const QSizeF overlay = frame().size();
    // An overlay of 375 by 667 and a table of 200 by 300 put the corner at (87.5, 183.5).
    const QRectF centred(QPointF((overlay.width() - m_szTable.width()) * 0.5, (overlay.height() - m_szTable.height()) * 0.5),
                         m_szTable);
    kit::View::animate(kOpenDuration, lifetime().guard([this, centred] { placeTable(centred); }));
    kit::after(kShowDelay, lifetime().guard([this] {
        kit::View::animate(kFadeDuration, [this] { setTableShown(true); });
    }));
}

void PopTableView::handleGesture() { dismissAnimated(); }

void PopTableView::dismissAnimated(double) {
    // The closing's timing is its own, whatever the caller passes.
    if (m_closing) return;
    m_closing = true;
    tableView();
    const QRectF collapsed = collapsedFrame();
    kit::View::animate(kCloseDuration, lifetime().guard([this, collapsed] { placeTable(collapsed); }),
                       lifetime().guard([this](bool) {
        setTableShown(false);
        if (m_tableView) m_tableView->reloadData();
        // Only an item that is there and can be chosen is reported.
        if (m_delegate && isSelectable(m_selectedIndex)) m_delegate->popTableViewDidSelectedIndex(this, m_selectedIndex);
        removeFromSuperview();
        deleteLater();
    }));
    // Starts at 0.14 s, while the 0.2 s shrink is still running.
    kit::after(kHideDelay, lifetime().guard([this] {
        kit::View::animate(kFadeDuration, [this] { setTableShown(false); });
    }));
}

kit::TableViewCell* PopTableView::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = qobject_cast<ui::PopTableViewCell*>(table->dequeueReusableCell(cellIdentifier()));
    if (!cell) cell = new ui::PopTableViewCell(m_szTable, cellIdentifier());
    // A row past the list or a null item ends up with an empty name and flag, and is drawn grey
    // like an item that cannot be chosen.
    const BranchPtr item = ip.row < m_dataSource.size() ? m_dataSource.at(ip.row) : nullptr;
    const QString name = item ? item->name : QString();
    cell->branchFlag = item ? item->flag : QString();
    cell->textLabel()->setFont(kit::systemFont(12));
    if (!cell->branchFlag.isEmpty()) {
        cell->textLabel()->setText(name);
        cell->textLabel()->setTextColor(Qt::black);
    } else {
        cell->textLabel()->setText(QStringLiteral("%1（正在建设中）").arg(name));
        cell->textLabel()->setTextColor(ui::theme::grey());
    }
    const bool chosen = ip.row == m_selectedIndex;
    cell->setAccessoryType(chosen ? kit::TableViewCell::AccessoryType::Checkmark : kit::TableViewCell::AccessoryType::None);
    // The mark is a view of its own: the cell's white box would hide one
    // drawn on the cell.
    if (chosen && !cell->accessoryView()) {
        auto* mark = new kit::Label(QRectF(0, 0, 20, 20));
        mark->setText(QStringLiteral("✓"));
        mark->setFont(kit::boldSystemFont(15));
        mark->setTextColor(ui::theme::accent());
        mark->setBackgroundColor(Qt::transparent);
        cell->setAccessoryView(mark);
    } else if (!chosen && cell->accessoryView()) {
        // A reused cell may still carry the mark from the row it showed before.
        cell->setAccessoryView(nullptr);
    }
    return cell;
}

void PopTableView::didSelectRow(kit::TableView*, const kit::IndexPath& ip) {
    if (m_dataSource.isEmpty() || !isSelectable(ip.row)) return;
    // Stored before the closing starts, because the index is read only when the closing animation
    // ends.
    m_selectedIndex = ip.row;
    dismissAnimated(kCloseDuration);
}

} // namespace home

/*
 * Lays out sections of rows in the scrolled content and keeps cells only for rows in view, reusing
 * the others by identifier. computeLayout asks for counts and heights and stores every position;
 * updateVisible compares these with the offset, recycles cells that left, requests those coming in
 * and has placeSupplementary set headers and footers. A scroll needs only the second step, while a
 * reload or a resize runs both. Callbacks may scroll, reload or even delete the table, which is
 * why updateVisible uses a re-entry flag, a layout generation and a QPointer.
 */
#include "TableView.h"

#include "Label.h"
#include "kit/foundation/Clock.h"

#include <QPointer>
#include <algorithm>

namespace kit {

namespace {
const QColor kGroupedBackground(239, 239, 244);
constexpr double kPlainTitleHeight = 22;
constexpr double kGroupedTitleHeight = 38;

// A View has a fractional frame, a plain QWidget only whole pixels, which is why placeWidget()
// rounds for the latter.
QSizeF widgetSize(QWidget* w) {
    if (auto* v = qobject_cast<View*>(w)) return v->frame().size();
    return QSizeF(w->size());
}

void placeWidget(QWidget* w, const QRectF& r) {
    if (auto* v = qobject_cast<View*>(w)) v->setFrame(r);
    else w->setGeometry(r.toRect());
}
} // namespace

double TableView::Section::bottom() const {
    // With rows at 22 and 66, each 44 high, the rows end at 110, and a footer of 10 makes the
    // bottom 120. Without rows the footer directly follows the header.
    double rows = rowTops.isEmpty() ? rowsTop() : rowTops.last() + rowHeights.last();
    return rows + footerHeight;
}

TableView::TableView(Style style, QWidget* parent) : TableView(QRectF(), style, parent) {}

TableView::TableView(const QRectF& frame, Style style, QWidget* parent)
    : ScrollView(frame, parent),
      m_style(style),
      m_sectionHeaderHeight(style == Style::Grouped ? 10 : 0),
      m_sectionFooterHeight(style == Style::Grouped ? 10 : 0) {
    setBackgroundColor(style == Style::Grouped ? kGroupedBackground : QColor(Qt::white));
    setShowsHorizontalScrollIndicator(false);
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* source) {
    m_dataSource = source;
    // Nothing is asked of the source here; the next layout sees the flag and does a full reload.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_delegate = delegate;
    // The same object serves as the scroll delegate, so the base class has to know it too.
    ScrollView::setDelegate(delegate);
    if (m_loaded) setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    m_rowHeight = height;
    if (m_loaded) reloadData();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    m_separatorStyle = style;
    // placeCell() also applies the separator settings, so placing the visible cells again is
    // enough; later cells get them when they appear.
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) placeCell(it.value(), it.key());
}

void TableView::setSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) placeCell(it.value(), it.key());
}

void TableView::setSeparatorInset(double left) {
    m_separatorInset = left;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) placeCell(it.value(), it.key());
}

void TableView::setTableHeaderView(QWidget* view) {
    if (m_tableHeader == view) return;
    // The table disposes of the view it replaces. deleteLater() waits for the event loop, in case
    // that view is still handling an event.
    if (m_tableHeader) m_tableHeader->deleteLater();
    m_tableHeader = view;
    if (view) ScrollView::addSubview(view);
    if (m_loaded) reloadData();
}

void TableView::setTableFooterView(QWidget* view) {
    if (m_tableFooter == view) return;
    if (m_tableFooter) m_tableFooter->deleteLater();
    m_tableFooter = view;
    if (view) ScrollView::addSubview(view);
    if (m_loaded) reloadData();
}

void TableView::setBackgroundView(QWidget* view) {
    if (m_backgroundView == view) return;
    if (m_backgroundView) m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (view) {
        // Added to the table itself, not to the scrolled content, so it stays put behind the rows.
        View::addSubview(view);
        view->lower();
        placeWidget(view, QRectF(QPointF(0, 0), frame().size()));
    }
}

void TableView::registerCell(const QString& identifier, std::function<TableViewCell*()> builder) {
    m_builders.insert(identifier, std::move(builder));
}

// Prefers a pooled cell, then a registered builder, and returns null when neither gives one. A
// cell from here stays hidden until updateVisible() has placed it.
TableViewCell* TableView::dequeueReusableCell(const QString& identifier) {
    TableViewCell* cell = nullptr;
    auto it = m_pool.find(identifier);
    if (it != m_pool.end() && !it->isEmpty()) {
        cell = it->takeLast();
        cell->prepareForReuse();
    } else if (auto b = m_builders.constFind(identifier); b != m_builders.constEnd() && *b) {
        cell = (*b)();
        if (cell) {
            ScrollView::addSubview(cell);
            cell->hide();
        }
    }
    if (cell) {
        // A cell handed out but never shown (a screen measuring a row with
        // its own cell-for-row) goes back to the pool afterwards.
        m_handedOut.append(QPointer<TableViewCell>(cell));
        // One queued sweep covers all the cells handed out before it runs.
        if (!m_sweepScheduled) {
            m_sweepScheduled = true;
            QPointer<TableView> self(this);
            kit::async([self] {
                if (self) self->sweepHandedOut();
            });
        }
    }
    return cell;
}

void TableView::sweepHandedOut() {
    m_sweepScheduled = false;
    // Works on a copy because recycle() edits m_handedOut.
    const auto cells = m_handedOut;
    m_handedOut.clear();
    const QList<TableViewCell*> shown = m_visible.values();
    for (const QPointer<TableViewCell>& cell : cells) {
        // Passes over cells that were deleted, are on show, or were moved to another parent by
        // whoever asked for them.
        if (!cell || shown.contains(cell) || cell->parentWidget() != contentView()) continue;
        bool pooled = false;
        // A cell pooled twice could later be handed out for two rows at once.
        for (const auto& list : std::as_const(m_pool)) pooled = pooled || list.contains(cell);
        if (!pooled) recycle(cell);
    }
}

int TableView::numberOfRows(int section) const {
    return section >= 0 && section < m_sections.size() ? int(m_sections[section].rowTops.size()) : 0;
}

double TableView::defaultHeaderHeight(int section) const {
    const QString title = m_dataSource ? m_dataSource->titleForHeader(const_cast<TableView*>(this), section) : QString();
    if (!title.isEmpty()) return m_style == Style::Grouped ? kGroupedTitleHeight : kPlainTitleHeight;
    return m_sectionHeaderHeight;
}

void TableView::computeLayout() {
    // Lets updateVisible() notice that a callback replaced the sections it was walking through.
    ++m_layoutGeneration;
    m_sections.clear();
    const double width = frame().width();
    double y = 0;
    if (m_tableHeader) {
        const double h = widgetSize(m_tableHeader).height();
        placeWidget(m_tableHeader, QRectF(0, 0, width, h));
        y = h;
    }
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(this)) : 0;
    for (int s = 0; s < sections; ++s) {
        Section sec;
        sec.top = y;
        // A negative height means "not given". Then the header view's own height counts, then the
        // height for a title, then the table's section default; 0 is a valid answer and leaves no
        // room for a header.
        double hh = m_delegate ? m_delegate->heightForHeader(this, s) : -1;
        if (hh < 0 && m_delegate) {
            // No height given: a header view decides by its own height.
            if (!m_headersAsked.contains(s)) {
                // Asked again when the section shows if there is none, so a
                // title header can stand in.
                if (QWidget* w = m_delegate->viewForHeader(this, s)) {
                    m_headersAsked.insert(s);
                    ScrollView::addSubview(w);
                    m_headers.insert(s, w);
                }
            }
            if (QWidget* w = m_headers.value(s)) hh = widgetSize(w).height();
        }
        sec.headerHeight = hh >= 0 ? hh : defaultHeaderHeight(s);
        y += sec.headerHeight;
        const int rows = std::max(0, m_dataSource->numberOfRows(this, s));
        sec.rowTops.reserve(rows);
        sec.rowHeights.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            double h = m_delegate ? m_delegate->heightForRow(this, {s, r}) : -1;
            // heightForRow may dequeue a cell just to measure it. Returning it to the pool after
            // each row lets the next row reuse it, so measuring a long table does not build a cell
            // per row.
            if (!m_handedOut.isEmpty()) sweepHandedOut();
            if (h < 0) h = m_rowHeight;
            // With a header of 22 and rows of 44 the tops are 22, 66, 110; this rising order is
            // what the binary searches elsewhere rely on.
            sec.rowTops << y;
            sec.rowHeights << h;
            y += h;
        }
        double fh = m_delegate ? m_delegate->heightForFooter(this, s) : -1;
        if (fh < 0 && m_delegate) {
            if (!m_footersAsked.contains(s)) {
                // Noted even when no view comes back, unlike for headers, because no title could
                // stand in; the delegate is not asked again before a full reload.
                m_footersAsked.insert(s);
                if (QWidget* w = m_delegate->viewForFooter(this, s)) {
                    ScrollView::addSubview(w);
                    m_footers.insert(s, w);
                }
            }
            if (QWidget* w = m_footers.value(s)) fh = widgetSize(w).height();
        }
        sec.footerHeight = fh >= 0 ? fh : m_sectionFooterHeight;
        y += sec.footerHeight;
        m_sections << sec;
    }
    if (m_tableFooter) {
        const double h = widgetSize(m_tableFooter).height();
        placeWidget(m_tableFooter, QRectF(0, y, width, h));
        y += h;
    }
    setContentSize(QSizeF(width, y));
}

void TableView::recycle(TableViewCell* cell) {
    // Otherwise a later sweep would look at this cell again.
    m_handedOut.removeAll(QPointer<TableViewCell>(cell));
    cell->hide();
    cell->m_pressed = false;
    // dequeueReusableCell() looks cells up by identifier, so one without it could never be found
    // again. It lives until the event loop runs, so its link to the table is cut at once.
    if (cell->reuseIdentifier().isEmpty()) {
        cell->m_table = nullptr;
        cell->deleteLater();
        return;
    }
    m_pool[cell->reuseIdentifier()].append(cell);
}

void TableView::reloadData() {
    m_loaded = true;
    for (TableViewCell* cell : std::as_const(m_visible)) recycle(cell);
    m_visible.clear();
    for (QWidget* w : m_headers) {
        // Hidden, not deleted: a delegate may return the same view again, and placeSupplementary()
        // then shows it.
        w->hide();
        m_retired << w;
    }
    for (QWidget* w : m_footers) {
        w->hide();
        m_retired << w;
    }
    m_headers.clear();
    m_footers.clear();
    m_headersAsked.clear();
    m_footersAsked.clear();
    computeLayout();
    // The content may have become shorter than where it was scrolled to.
    const QPointF max = maximumContentOffset();
    // An offset of 900 with a new maximum of 300 becomes 300. During a drag it is left alone,
    // since a finger may hold the content past its edge.
    if (contentOffset().y() > max.y() && !isDragging()) setContentOffset(QPointF(contentOffset().x(), max.y()));
    // A selection whose row still exists stays on that index path, whatever data is there now.
    if (m_selected.section >= m_sections.size() || m_selected.row >= numberOfRows(m_selected.section))
        m_selected = {-1, -1};
    updateVisible();
}

void TableView::reloadRows(const QList<IndexPath>& rows, RowAnimation) {
    if (!m_loaded) return reloadData();
    // Without a cell these rows count as new to updateVisible(), which asks the data source for
    // them again.
    for (const IndexPath& ip : rows) {
        if (TableViewCell* cell = m_visible.take(ip)) recycle(cell);
    }
    // Heights may have changed with the rows.
    QMap<IndexPath, TableViewCell*> keep = m_visible;
    m_visible.clear();
    computeLayout();
    m_visible = keep;
    // Rows that no longer exist give up their cells; the rest keep theirs without asking the data
    // source.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it.key().section >= m_sections.size() || it.key().row >= numberOfRows(it.key().section)) {
            recycle(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    updateVisible();
}

void TableView::reloadSections(const QList<int>& sections, RowAnimation animation) {
    // Only rows on show have cells to replace; added or removed rows are picked up when
    // reloadRows() computes the layout.
    QList<IndexPath> rows;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        if (sections.contains(it.key().section)) rows << it.key();
    for (int s : sections) {
        if (QWidget* w = m_headers.take(s)) {
            w->hide();
            m_retired << w;
        }
        // Lets the delegate or the title supply a fresh header.
        m_headersAsked.remove(s);
    }
    reloadRows(rows, animation);
}

// An unknown row gives an empty rectangle, which updateVisible() takes as a reason to recycle and
// scrollToRow() as a reason to stop.
QRectF TableView::rectForRow(const IndexPath& ip) const {
    if (ip.section < 0 || ip.section >= m_sections.size()) return {};
    const Section& s = m_sections[ip.section];
    if (ip.row < 0 || ip.row >= s.rowTops.size()) return {};
    return QRectF(0, s.rowTops[ip.row], frame().width(), s.rowHeights[ip.row]);
}

QRectF TableView::rectForHeader(int section) const {
    if (section < 0 || section >= m_sections.size()) return {};
    const Section& s = m_sections[section];
    return QRectF(0, s.top, frame().width(), s.headerHeight);
}

QRectF TableView::rectForSection(int section) const {
    if (section < 0 || section >= m_sections.size()) return {};
    const Section& s = m_sections[section];
    return QRectF(0, s.top, frame().width(), s.bottom() - s.top);
}

IndexPath TableView::indexPathForRow(const QPointF& p) const {
    for (int si = 0; si < m_sections.size(); ++si) {
        const Section& s = m_sections[si];
        if (p.y() < s.rowsTop() || s.rowTops.isEmpty()) continue;
        const double end = s.rowTops.last() + s.rowHeights.last();
        if (p.y() >= end) continue;
        // Finds the first row starting below the point, then steps back one: with tops 22, 66, 110
        // a y of 70 finds 110 at index 2 and so gives row 1, as does exactly 66. Points on headers
        // and footers match no row, and x is not looked at.
        auto it = std::upper_bound(s.rowTops.cbegin(), s.rowTops.cend(), p.y());
        return {si, int(it - s.rowTops.cbegin()) - 1};
    }
    return {-1, -1};
}

IndexPath TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        if (it.value() == cell) return it.key();
    return {-1, -1};
}

// Null for a row that is not on show, even if it exists.
TableViewCell* TableView::cellForRow(const IndexPath& ip) const { return m_visible.value(ip); }

QList<TableViewCell*> TableView::visibleCells() const { return m_visible.values(); }

QList<IndexPath> TableView::indexPathsForVisibleRows() const { return m_visible.keys(); }

void TableView::placeCell(TableViewCell* cell, const IndexPath& ip) {
    cell->m_table = this;
    cell->setFrame(rectForRow(ip));
    const bool lastInGroup = m_style == Style::Grouped && ip.row == numberOfRows(ip.section) - 1;
    // A negative inset leaves the cell's own in place. The last row of a group gets a line across
    // the full width instead.
    if (m_separatorInset >= 0) cell->setSeparatorInset(lastInGroup ? 0 : m_separatorInset);
    else if (lastInGroup) cell->m_separator->setFrame(QRectF(0, cell->frame().height() - 0.5, cell->frame().width(), 0.5));
    cell->layoutSubviews();
    // Repeated after layoutSubviews(), which may move the separator back. In a cell of 320 by 44
    // the line ends up at y 43, 320 wide.
    if (lastInGroup) cell->m_separator->setGeometry(0, int(cell->frame().height()) - 1, int(cell->frame().width()), 1);
    cell->setSeparatorShown(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor);
}

void TableView::updateVisible() {
    // A callback that scrolls the table leads back here through contentOffsetDidChange(); the flag
    // stops that from changing m_visible in mid-loop.
    if (m_updating || !m_loaded) return;
    m_updating = true;
    QPointer<TableView> self(this);
    const double top = contentOffset().y();
    const double bottom = top + frame().height();
    // Rows now out of view go back to the pool.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        const QRectF r = rectForRow(it.key());
        // A row that only touches an edge of the view is out. The empty case covers rows that are
        // gone or have no height.
        if (r.isEmpty() || r.bottom() <= top || r.top() >= bottom) {
            recycle(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    // Rows coming into view are asked for, top to bottom.
    for (int si = 0; si < m_sections.size() && self; ++si) {
        const Section& s = m_sections[si];
        if (s.rowTops.isEmpty() || s.bottom() <= top || s.top >= bottom) continue;
        auto first = std::upper_bound(s.rowTops.cbegin(), s.rowTops.cend(), top);
        // Starts at the row crossing the top edge: with tops 0, 44, 88 and an offset of 50 that is
        // row 1. When the first row starts below the offset, the result of -1 is raised to 0.
        int r = std::max(0, int(first - s.rowTops.cbegin()) - 1);
        for (; r < s.rowTops.size() && s.rowTops[r] < bottom; ++r) {
            const IndexPath ip{si, r};
            if (s.rowHeights[r] <= 0 || s.rowTops[r] + s.rowHeights[r] <= top || m_visible.contains(ip)) continue;
            // Remembered because cellForRow may run computeLayout(), which clears m_sections and
            // leaves the reference s dangling.
            const quint64 generation = m_layoutGeneration;
            TableViewCell* cell = m_dataSource->cellForRow(this, ip);
            if (!self) return;
            if (generation != m_layoutGeneration) {
                // The data source reloaded while building the cell: start
                // over with the new rows.
                if (cell && !m_visible.values().contains(cell)) {
                    if (cell->parentWidget() != contentView()) ScrollView::addSubview(cell);
                    recycle(cell);
                }
                // Has to be cleared first, or the nested call would return at once.
                m_updating = false;
                updateVisible();
                return;
            }
            // The row stays blank and is asked for again at the next update.
            if (!cell) continue;
            // A cell shown elsewhere (a data source handing out one cell
            // twice) moves here.
            for (auto it = m_visible.begin(); it != m_visible.end(); ++it) {
                if (it.value() == cell) {
                    m_visible.erase(it);
                    break;
                }
            }
            // The data source may return a cell it kept a pointer to while that cell was pooled;
            // left in the pool, it could be handed out for another row too.
            for (auto& list : m_pool) list.removeAll(cell);
            if (cell->parentWidget() != contentView()) ScrollView::addSubview(cell);
            m_visible.insert(ip, cell);
            m_handedOut.removeAll(QPointer<TableViewCell>(cell));
            placeCell(cell, ip);
            // A reused cell may carry its former row's state, so it is reset before this row's
            // selection is applied.
            cell->m_selected = false;
            cell->setSelected(ip == m_selected, false);
            // Called after placing and before show(), so changes the delegate makes to the cell
            // are there when it first appears.
            if (m_delegate) m_delegate->willDisplayCell(this, cell, ip);
            if (!self) return;
            cell->show();
        }
    }
    if (!self) return;
    // Runs with m_updating still set, because it calls the delegate and the data source as well.
    placeSupplementary();
    m_updating = false;
}

QWidget* TableView::makeDefaultHeader(const QString& title) {
    // The height is provisional: placeSupplementary() sets the header to its section's height. In
    // a grouped header of 38 the label spans 16 to 34, near the rows below.
    auto* v = new View(QRectF(0, 0, frame().width(), kPlainTitleHeight));
    auto* l = new Label(v);
    l->setText(title);
    if (m_style == Style::Grouped) {
        l->setFont(systemFont(13));
        l->setTextColor(QColor(109, 109, 114));
        l->setFrame(QRectF(15, kGroupedTitleHeight - 22, frame().width() - 30, 18));
    } else {
        v->setBackgroundColor(QColor(247, 247, 247));
        l->setFont(boldSystemFont(15));
        l->setFrame(QRectF(15, 0, frame().width() - 30, kPlainTitleHeight));
    }
    return v;
}

void TableView::placeSupplementary() {
    const double top = contentOffset().y();
    const double bottom = top + frame().height();
    const double width = frame().width();
    for (int si = 0; si < m_sections.size(); ++si) {
        const Section& s = m_sections[si];
        const bool inView = s.bottom() > top && s.top < bottom;
        // Views are requested only once their section is in view, and noted before asking, so a
        // section without a header is not asked about at every scroll step.
        if (s.headerHeight > 0 && inView && !m_headersAsked.contains(si)) {
            m_headersAsked.insert(si);
            QWidget* w = m_delegate ? m_delegate->viewForHeader(this, si) : nullptr;
            if (!w && m_dataSource) {
                const QString title = m_dataSource->titleForHeader(this, si);
                if (!title.isEmpty()) w = makeDefaultHeader(title);
            }
            if (w) {
                ScrollView::addSubview(w);
                m_headers.insert(si, w);
            }
        }
        if (s.footerHeight > 0 && inView && !m_footersAsked.contains(si)) {
            m_footersAsked.insert(si);
            if (QWidget* w = m_delegate ? m_delegate->viewForFooter(this, si) : nullptr) {
                ScrollView::addSubview(w);
                m_footers.insert(si, w);
            }
        }
        if (QWidget* w = m_headers.value(si)) {
            double y = s.top;
            if (m_style == Style::Plain) {
                // Plain headers stay at the top while their section scrolls.
                const double pin = top + contentInset().top;
                // For a section from 100 to 400 with a header of 22, a footer of 10 and no inset,
                // the header sits at 100 for an offset of 50, at 200 for 200, and at 368 for 380,
                // where the end of the rows pushes it out.
                y = std::max(s.top, std::min(pin, s.bottom() - s.footerHeight - s.headerHeight));
            }
            placeWidget(w, QRectF(0, y, width, s.headerHeight));
            w->setVisible(inView);
            // Rows added later would otherwise cover a header they scroll beneath.
            w->raise();
        }
        if (QWidget* w = m_footers.value(si)) {
            placeWidget(w, QRectF(0, s.bottom() - s.footerHeight, width, s.footerHeight));
            w->setVisible(inView);
        }
    }
}

void TableView::contentOffsetDidChange() { updateVisible(); }

void TableView::layoutSubviews() {
    // Done before the check for a data source, so the background fits the table even without one.
    if (m_backgroundView) placeWidget(m_backgroundView, QRectF(QPointF(0, 0), frame().size()));
    if (!m_dataSource) return;
    if (!m_loaded) {
        reloadData();
        return;
    }
    // A new width moves every row; a new height may show more of them.
    computeLayout();
    // A row that no longer exists gets an empty frame here and is recycled by updateVisible().
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) placeCell(it.value(), it.key());
    updateVisible();
}

void TableView::selectRow(const IndexPath& ip, bool animated, ScrollPosition position) {
    if (m_selected != ip) {
        if (TableViewCell* old = m_visible.value(m_selected)) old->setSelected(false, animated);
    }
    // Stored even when the row has no cell; updateVisible() applies it once the row scrolls in. No
    // delegate call is made here.
    m_selected = ip;
    if (TableViewCell* cell = m_visible.value(ip)) cell->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToRow(ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
    if (TableViewCell* cell = m_visible.value(ip)) cell->setSelected(false, animated);
    // Deselecting a row other than the stored one changes only its cell.
    if (m_selected == ip) m_selected = {-1, -1};
}

IndexPath TableView::indexPathForSelectedRow() const { return m_selected; }

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
    const QRectF r = rectForRow(ip);
    if (r.isNull()) return;
    const double h = frame().height();
    double y = contentOffset().y();
    // For a row from 1000 to 1044 in a view 400 high, Top gives 1000, Middle 822 and Bottom 644.
    // None moves only if the row sticks out, and then just far enough.
    switch (position) {
    case ScrollPosition::Top: y = r.top(); break;
    case ScrollPosition::Middle: y = r.center().y() - h / 2; break;
    case ScrollPosition::Bottom: y = r.bottom() - h; break;
    case ScrollPosition::None:
        if (r.top() < y) y = r.top();
        else if (r.bottom() > y + h) y = r.bottom() - h;
        break;
    }
    // Near either end the row cannot reach the wanted place, so the offset stops at the limit.
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

void TableView::scrollToTop(bool animated) {
    setContentOffset(QPointF(contentOffset().x(), minimumContentOffset().y()), animated);
}

void TableView::cellPressed(TableViewCell* cell) {
    const IndexPath ip = indexPathForCell(cell);
    // Recorded before the checks, so the release can compare rows even when no highlight was
    // allowed.
    m_pressed = ip;
    if (!ip.isValid() || !m_allowsSelection) return;
    if (m_delegate && !m_delegate->shouldHighlightRow(this, ip)) return;
    cell->setHighlighted(true, false);
}

void TableView::cellReleased(TableViewCell* cell, bool inside) {
    const IndexPath ip = indexPathForCell(cell);
    // Compares rows, not cells: if the cell was given to another row while pressed, the release
    // selects nothing.
    const bool same = ip == m_pressed;
    m_pressed = {-1, -1};
    // Comes before the early returns, so a release outside the cell also removes the highlight.
    if (cell->isHighlighted()) cell->setHighlighted(false, false);
    if (!inside || !same || !ip.isValid() || !m_allowsSelection) return;
    if (m_delegate && !m_delegate->shouldHighlightRow(this, ip)) return;
    selectFromTouch(ip);
}

void TableView::selectFromTouch(const IndexPath& ip) {
    if (isBusy()) return;
    QPointer<TableView> self(this);
    if (m_selected.isValid() && m_selected != ip) {
        // A copy, because deselectRow() resets m_selected and the delegate still needs the old
        // path.
        const IndexPath old = m_selected;
        deselectRow(old, false);
        if (m_delegate) m_delegate->didDeselectRow(this, old);
        if (!self) return;
    }
    // Tapping the selected row again reports didSelectRow once more, with no deselection before
    // it.
    selectRow(ip, false);
    if (m_delegate) m_delegate->didSelectRow(this, ip);
}

void TableView::tapRow(const IndexPath& ip) {
    if (!ip.isValid() || !m_allowsSelection) return;
    // A row out of view has no cell. The scroll is not animated, so the row can have one by the
    // next line; if it still has none, the tap is dropped.
    if (!m_visible.contains(ip)) scrollToRow(ip, ScrollPosition::None, false);
    TableViewCell* cell = m_visible.value(ip);
    if (!cell) return;
    // Going through press and release gives a simulated tap the same highlight checks and delegate
    // calls as a real one.
    cellPressed(cell);
    cellReleased(cell, true);
}

} // namespace kit

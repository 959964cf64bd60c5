/*
 * Shows a scrolling grid by keeping cells just for the items that overlap the visible band.
 * reloadData() reads the count from the data source, sets the content height from the last item's
 * rectangle and calls updateVisible(), which scrolling calls too. That one recycles cells that
 * left the band and asks the source for those that entered. A tap travels from the cell through
 * cellTapped() to the delegate.
 */
#include "CollectionView.h"

#include <QMouseEvent>
#include <QPointer>
#include <cmath>

namespace kit {

CollectionViewCell::CollectionViewCell(const QString& reuseIdentifier, QWidget* parent)
    : View(QRectF(0, 0, 50, 50), parent), m_reuseIdentifier(reuseIdentifier), m_contentView(new View) {
    addSubview(m_contentView);
    layoutSubviews();
}

void CollectionViewCell::layoutSubviews() { m_contentView->setFrame(QRectF(QPointF(0, 0), frame().size())); }

void CollectionViewCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_collection) return event->ignore();
    m_pressed = true;
    event->accept();
}

void CollectionViewCell::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed) return event->ignore();
    m_pressed = false;
    if (rect().contains(event->position().toPoint()) && m_collection) m_collection->cellTapped(this);
}

CollectionView::CollectionView(const QRectF& frame, QWidget* parent) : ScrollView(frame, parent) {
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
}

void CollectionView::setDataSource(CollectionViewDataSource* source) {
    m_dataSource = source;
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    m_delegate = delegate;
    ScrollView::setDelegate(delegate);
}

void CollectionView::setItemSize(const QSizeF& size) {
    m_itemSize = size;
    m_squareColumns = 0;
    if (m_loaded) reloadData();
}

void CollectionView::setInteritemSpacing(double spacing) {
    m_interitem = spacing;
    if (m_loaded) reloadData();
}

void CollectionView::setLineSpacing(double spacing) {
    m_line = spacing;
    if (m_loaded) reloadData();
}

void CollectionView::setSectionInset(const EdgeInsets& inset) {
    m_inset = inset;
    if (m_loaded) reloadData();
}

void CollectionView::setSquareColumns(int columns) {
    m_squareColumns = std::max(1, columns);
    if (m_loaded) reloadData();
}

int CollectionView::columns() const {
    if (m_squareColumns > 0) return m_squareColumns;
    const double room = frame().width() - m_inset.left - m_inset.right;
    // A row of n cells has n - 1 gaps, so one gap is added to the room before dividing. Without
    // insets, a width of 320 with cells of 50 and gaps of 10 gives 330 / 60 = 5.5, so 5 columns. A
    // view too narrow for one cell still gets one column.
    return std::max(1, int(std::floor((room + m_interitem) / (m_itemSize.width() + m_interitem))));
}

QRectF CollectionView::rectForItem(int item) const {
    if (item < 0 || item >= m_count) return {};
    const int cols = columns();
    QSizeF size = m_itemSize;
    if (m_squareColumns > 0) {
        const double side = (frame().width() - m_inset.left - m_inset.right - (cols - 1) * m_interitem) / cols;
        size = QSizeF(side, side);
    }
    const int row = item / cols, col = item % cols;
    // Items spread over the row like a flow layout: gaps grow to fill it.
    double gap = m_interitem;
    // In the same example five cells use 250 of 320, and the other 70 makes four gaps of 17.5.
    // Square cells fill the row by their own size, so their gap stays as set.
    if (cols > 1 && m_squareColumns == 0)
        gap = std::max(m_interitem, (frame().width() - m_inset.left - m_inset.right - cols * size.width()) / (cols - 1));
    return QRectF(m_inset.left + col * (size.width() + gap), m_inset.top + row * (size.height() + m_line),
                  size.width(), size.height());
}

void CollectionView::registerCell(const QString& identifier, std::function<CollectionViewCell*()> builder) {
    m_builders.insert(identifier, std::move(builder));
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier) {
    auto it = m_pool.find(identifier);
    if (it != m_pool.end() && !it->isEmpty()) {
        CollectionViewCell* cell = it->takeLast();
        cell->prepareForReuse();
        return cell;
    }
    auto b = m_builders.constFind(identifier);
    if (b != m_builders.constEnd() && *b) {
        CollectionViewCell* cell = (*b)();
        if (cell) {
            ScrollView::addSubview(cell);
            cell->hide();
        }
        return cell;
    }
    return nullptr;
}

void CollectionView::recycle(CollectionViewCell* cell) {
    cell->hide();
    // A cell without an identifier can't be asked for again. It is deleted later, not at once,
    // because its own mouse release may have led here through a delegate that calls reloadData().
    if (cell->reuseIdentifier().isEmpty()) {
        cell->m_collection = nullptr;
        cell->deleteLater();
        return;
    }
    m_pool[cell->reuseIdentifier()].append(cell);
}

void CollectionView::reloadData() {
    m_loaded = true;
    for (CollectionViewCell* c : std::as_const(m_visible)) recycle(c);
    m_visible.clear();
    m_count = m_dataSource ? std::max(0, m_dataSource->numberOfItems(this)) : 0;
    // m_count has to be set by now, since rectForItem() answers an empty rectangle for items
    // beyond it.
    const double bottom = m_count > 0 ? rectForItem(m_count - 1).bottom() + m_inset.bottom : 0;
    setContentSize(QSizeF(frame().width(), bottom));
    const QPointF max = maximumContentOffset();
    if (contentOffset().y() > max.y()) setContentOffset(QPointF(0, max.y()));
    updateVisible();
}

int CollectionView::indexForCell(const CollectionViewCell* cell) const {
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        if (it.value() == cell) return it.key();
    return -1;
}

void CollectionView::updateVisible() {
    if (m_updating || !m_loaded || !m_dataSource) return;
    // The data source may scroll this view from within cellForItem(), which would start a second
    // pass over m_visible during this one.
    m_updating = true;
    QPointer<CollectionView> self(this);
    const double top = contentOffset().y(), bottom = top + frame().height();
    // Recycling comes first so that the cells let go here can be dequeued for the items coming in
    // below.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        const QRectF r = rectForItem(it.key());
        if (r.isEmpty() || r.bottom() <= top || r.top() >= bottom) {
            recycle(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < m_count; ++i) {
        const QRectF r = rectForItem(i);
        // Tops don't decrease as the index grows, so the first item below the band ends the loop.
        // At offset 100 and height 200, with cells 50 high and rows 60 apart, row 0 is skipped,
        // rows 1 to 4 are filled and row 5 at 300 stops it.
        if (r.bottom() <= top) continue;
        if (r.top() >= bottom) break;
        if (m_visible.contains(i)) continue;
        CollectionViewCell* cell = m_dataSource->cellForItem(this, i);
        if (!self) return;
        if (!cell) continue;
        // A source may return a cell that is still pooled; left there, it could be handed to a
        // second item.
        for (auto& list : m_pool) list.removeAll(cell);
        if (cell->parentWidget() != contentView()) ScrollView::addSubview(cell);
        cell->m_collection = this;
        cell->setFrame(r);
        cell->layoutSubviews();
        m_visible.insert(i, cell);
        cell->show();
    }
    m_updating = false;
}

void CollectionView::contentOffsetDidChange() { updateVisible(); }

void CollectionView::layoutSubviews() {
    if (!m_dataSource) return;
    // The width decides columns and gaps, so a new layout starts from a full reload.
    reloadData();
}

void CollectionView::cellTapped(CollectionViewCell* cell) {
    // Gives -1 for a cell recycled between press and release, and the tap is dropped.
    const int item = indexForCell(cell);
    if (item >= 0 && m_delegate && !isBusy()) m_delegate->didSelectItem(this, item);
}

void CollectionView::tapItem(int item) {
    if (item < 0 || item >= m_count) return;
    if (!m_visible.contains(item)) scrollRectToVisible(rectForItem(item), false);
    if (CollectionViewCell* cell = m_visible.value(item)) cellTapped(cell);
}

} // namespace kit

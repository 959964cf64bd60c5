/*
 * Ties three parts together: the view holds the grid's measures and the cells on show, a data
 * source supplies the count and a cell per item, and a delegate hears of taps as well as
 * scrolling. From its cellForItem() the source can call dequeueReusableCell(), which returns a
 * pooled cell or has a registered builder make one. The view keeps plain pointers to source and
 * delegate, so both have to stay alive while they are set.
 */
#pragma once
// Items in a grid of equal cells, row by row, built only when they come
// into view and reused by identifier like table cells.

#include "IndexPath.h"
#include "ScrollView.h"

#include <QHash>
#include <QMap>
#include <functional>

namespace kit {

class CollectionView;

class CollectionViewCell : public View {
    Q_OBJECT
public:
    explicit CollectionViewCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    View* contentView() const { return m_contentView; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    virtual void prepareForReuse() {}
    // The press turned into a scroll: no tap follows.
    Q_INVOKABLE void cancelTouch() { m_pressed = false; }
    void layoutSubviews() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CollectionView;
    QString m_reuseIdentifier;
    View* m_contentView;
    bool m_selected = false;
    bool m_pressed = false;
    // Set when the collection places the cell; while it is null, presses are ignored and pass to
    // the parent.
    CollectionView* m_collection = nullptr;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfItems(CollectionView*) = 0;
    // A null result leaves the item's place empty, and the item is asked for again at the next
    // update.
    virtual CollectionViewCell* cellForItem(CollectionView*, int item) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectItem(CollectionView*, int item) { (void)item; }
};

class CollectionView : public ScrollView {
    Q_OBJECT
public:
    explicit CollectionView(const QRectF& frame = {}, QWidget* parent = nullptr);

    void setDataSource(CollectionViewDataSource* source);
    void setDelegate(CollectionViewDelegate* delegate);

    // Grid geometry: cell size, gaps between items and rows, insets.
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size);
    void setInteritemSpacing(double spacing);
    void setLineSpacing(double spacing);
    void setSectionInset(const EdgeInsets& inset);
    // Square cells filling `columns` columns of the current width.
    void setSquareColumns(int columns);

    // The builder's cells should carry the same identifier, because a recycled cell is pooled
    // under its own.
    void registerCell(const QString& identifier, std::function<CollectionViewCell*()> builder);
    CollectionViewCell* dequeueReusableCell(const QString& identifier);

    void reloadData();
    int numberOfItems() const { return m_count; }
    QRectF rectForItem(int item) const;
    // Null for an item that has no cell now, such as one scrolled out of view.
    CollectionViewCell* cellForItem(int item) const { return m_visible.value(item); }
    QList<CollectionViewCell*> visibleCells() const { return m_visible.values(); }
    int indexForCell(const CollectionViewCell* cell) const;
    // Simulates a tap on an item (scrolled into view first).
    void tapItem(int item);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    friend class CollectionViewCell;
    int columns() const;
    void updateVisible();
    void recycle(CollectionViewCell* cell);
    void cellTapped(CollectionViewCell* cell);

    CollectionViewDataSource* m_dataSource = nullptr;
    CollectionViewDelegate* m_delegate = nullptr;
    QSizeF m_itemSize = QSizeF(50, 50);
    double m_interitem = 10;
    double m_line = 10;
    EdgeInsets m_inset;
    // Above 0 it selects square cells and overrides m_itemSize; setItemSize() puts it back to 0.
    int m_squareColumns = 0;
    int m_count = 0;
    bool m_loaded = false;
    bool m_updating = false;
    // Keyed by item index. A cell on show is here and not in m_pool, which holds hidden ones by
    // identifier.
    QMap<int, CollectionViewCell*> m_visible;
    QHash<QString, QList<CollectionViewCell*>> m_pool;
    QHash<QString, std::function<CollectionViewCell*()>> m_builders;
};

} // namespace kit

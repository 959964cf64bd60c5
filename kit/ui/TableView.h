#pragma once
// Rows in sections, built on demand: the data source is asked for a cell
// only when its row comes into view, and cells scrolled out are kept for
// reuse by identifier. Plain (headers stick to the top) or grouped style.

#include "IndexPath.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <functional>

namespace kit {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView*) { return 1; }
    virtual int numberOfRows(TableView*, int section) = 0;
    virtual TableViewCell* cellForRow(TableView*, const IndexPath&) = 0;
    // A plain header with this text when no header view is given.
    virtual QString titleForHeader(TableView*, int section) { (void)section; return {}; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Negative: the table's rowHeight.
    virtual double heightForRow(TableView*, const IndexPath&) { return -1; }
    // Negative: the header view's height, else the style's default.
    virtual double heightForHeader(TableView*, int section) { (void)section; return -1; }
    virtual double heightForFooter(TableView*, int section) { (void)section; return -1; }
    // Asked when the section comes into view; the table shows (and keeps)
    // the view until the next reload.
    virtual QWidget* viewForHeader(TableView*, int section) { (void)section; return nullptr; }
    virtual QWidget* viewForFooter(TableView*, int section) { (void)section; return nullptr; }
    virtual void willDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}
    virtual bool shouldHighlightRow(TableView*, const IndexPath&) { return true; }
    virtual void didSelectRow(TableView*, const IndexPath&) {}
    virtual void didDeselectRow(TableView*, const IndexPath&) {}
};

class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class RowAnimation { None, Automatic, Fade };

    explicit TableView(Style style = Style::Plain, QWidget* parent = nullptr);
    TableView(const QRectF& frame, Style style, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }

    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* source);
    TableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate* delegate);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double h) { m_sectionHeaderHeight = h; }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double h) { m_sectionFooterHeight = h; }

    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);
    // Left inset of separators for every cell; negative: the cell's own.
    void setSeparatorInset(double left);

    // Above the first and below the last section (owned).
    QWidget* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(QWidget* view);
    // Fills the table behind the rows (owned).
    void setBackgroundView(QWidget* view);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // Registers how to make a cell for an identifier.
    void registerCell(const QString& identifier, std::function<TableViewCell*()> builder);
    // A cell waiting for reuse, else a new one from the registered builder,
    // else nullptr. The cell belongs to the table.
    TableViewCell* dequeueReusableCell(const QString& identifier);

    // Forgets every cell and header and asks the data source again.
    void reloadData();
    void reloadRows(const QList<IndexPath>& rows, RowAnimation animation = RowAnimation::None);
    void reloadSections(const QList<int>& sections, RowAnimation animation = RowAnimation::None);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    QRectF rectForRow(const IndexPath& ip) const;
    QRectF rectForHeader(int section) const;
    QRectF rectForSection(int section) const;
    IndexPath indexPathForRow(const QPointF& contentPoint) const;   // {-1,-1} if none
    IndexPath indexPathForCell(const TableViewCell* cell) const;
    // The cell shown for a row, or nullptr when it is not in view.
    TableViewCell* cellForRow(const IndexPath& ip) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QWidget* headerView(int section) const { return m_headers.value(section); }
    QWidget* footerView(int section) const { return m_footers.value(section); }

    // Selection in code: no delegate calls, as on the platform.
    void selectRow(const IndexPath& ip, bool animated = false, ScrollPosition position = ScrollPosition::None);
    void deselectRow(const IndexPath& ip, bool animated = false);
    IndexPath indexPathForSelectedRow() const;   // {-1,-1} if none

    void scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated);
    void scrollToTop(bool animated = false);
    // Height of all sections with the table header and footer.
    double contentHeight() const { return contentSize().height(); }

    // Simulated touch on a row (tests): highlight, then select and tell the
    // delegate, as a tap does.
    void tapRow(const IndexPath& ip);

    void layoutSubviews() override;

protected:
    void contentOffsetDidChange() override;

private:
    friend class TableViewCell;
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        QList<double> rowTops;      // content y of each row
        QList<double> rowHeights;
        double bottom() const;
        double rowsTop() const { return top + headerHeight; }
    };

    void cellPressed(TableViewCell* cell);
    void cellReleased(TableViewCell* cell, bool inside);
    void computeLayout();
    void updateVisible();
    void placeCell(TableViewCell* cell, const IndexPath& ip);
    void recycle(TableViewCell* cell);
    QWidget* makeDefaultHeader(const QString& title);
    void placeSupplementary();
    double defaultHeaderHeight(int section) const;
    void selectFromTouch(const IndexPath& ip);
    void sweepHandedOut();

    Style m_style;
    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    double m_rowHeight = 44;
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(200, 199, 204);
    double m_separatorInset = -1;
    QWidget* m_tableHeader = nullptr;
    QWidget* m_tableFooter = nullptr;
    QWidget* m_backgroundView = nullptr;
    bool m_allowsSelection = true;
    bool m_loaded = false;
    bool m_updating = false;
    quint64 m_layoutGeneration = 0;

    QList<Section> m_sections;
    QMap<IndexPath, TableViewCell*> m_visible;
    QHash<QString, QList<TableViewCell*>> m_pool;
    QHash<QString, std::function<TableViewCell*()>> m_builders;
    QMap<int, QWidget*> m_headers;
    QMap<int, QWidget*> m_footers;
    QSet<int> m_headersAsked;
    QSet<int> m_footersAsked;
    QList<QPointer<TableViewCell>> m_handedOut;
    bool m_sweepScheduled = false;
    QList<QWidget*> m_retired;   // header views of earlier loads, hidden
    IndexPath m_selected{-1, -1};
    IndexPath m_pressed{-1, -1};
};

} // namespace kit

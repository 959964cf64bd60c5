#pragma once
// A pop-up list over the dimmed window: a small bordered table grows out of a
// point to the centre of the screen, lists its items by name (a campus
// without a flag is shown as under construction and cannot be chosen), marks
// the chosen one, and when it closes tells its delegate which item was
// chosen. A tap on the dimmed area closes it.

#include "Branch.h"

#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QVariant>

namespace kit {
class TapGestureRecognizer;
}

namespace home {

class PopTableView;

class PopTableViewDelegate {
public:
    virtual ~PopTableViewDelegate() = default;
    virtual void popTableViewDidSelectedIndex(PopTableView* popTableView, int selectedIndex) = 0;
};

class PopTableView : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr double kOpenDuration = 0.3;
    static constexpr double kCloseDuration = 0.2;
    static QString cellIdentifier() { return QStringLiteral("popTableViewCell"); }

    // Covers the key window (its bounds), dimmed.
    PopTableView(const QSizeF& size, const QPointF& popLocation);
    ~PopTableView() override;

    QSizeF szTable() const { return m_szTable; }
    void setSzTable(const QSizeF& size) { m_szTable = size; }
    QPointF popLocation() const { return m_popLocation; }
    void setPopLocation(const QPointF& location) { m_popLocation = location; }
    // The items: each shows its name; one with an empty flag cannot be chosen.
    QList<BranchPtr> dataSource() const { return m_dataSource; }
    void setDataSource(const QList<BranchPtr>& items);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index) { m_selectedIndex = index; }
    PopTableViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(PopTableViewDelegate* delegate) { m_delegate = delegate; }   // not owned
    QVariant userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant& info) { m_userInfo = info; }
    // Made on first use.
    kit::TableView* tableView();

    // Adds the overlay to the key window; with `animated` the table grows to
    // the centre of the screen and shows.
    void showAnimated(bool animated);
    // The table shrinks back to the pop location and the overlay goes; the
    // delegate hears the chosen item when it can be chosen.
    void dismissAnimated(double seconds = kCloseDuration);
    void handleGesture();

    int numberOfRows(kit::TableView*, int) override { return int(m_dataSource.size()); }
    kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& ip) override;
    void didSelectRow(kit::TableView* table, const kit::IndexPath& ip) override;

private:
    QRectF collapsedFrame() const;
    bool isSelectable(int index) const;

    QSizeF m_szTable;
    QPointF m_popLocation;
    QList<BranchPtr> m_dataSource;
    int m_selectedIndex = 0;
    PopTableViewDelegate* m_delegate = nullptr;
    QVariant m_userInfo;
    QPointer<kit::TableView> m_tableView;
    // The table's border, drawn over its rows (a view's children cover what
    // the view itself paints); it follows the table's frame and visibility.
    QPointer<kit::View> m_border;
    void placeTable(const QRectF& frame);
    void setTableShown(bool shown);
    bool m_closing = false;
};

} // namespace home

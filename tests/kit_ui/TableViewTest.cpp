/*
 * Checks a table view that builds cells only for rows in view and reuses them as it scrolls. The
 * table pulls counts, heights and cells from a data source and delegate; here both are one
 * recording object that logs what it was asked, shown and told was selected. Tests set up that
 * object, attach it, call reloadData, then scroll, tap or drag and compare the logs and row
 * geometry. Numbers in the tests rest on a default row height of 44 and a table of 320 by 568.
 */
#include "kit/testing/Testing.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSet>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// A list of numbered rows that records what the table asks for.
struct Rows : TableViewDataSource, TableViewDelegate {
    // One entry per section, so the list's length is the number of sections. Tests change it and
    // then reload.
    QList<int> rowsPerSection{1000};
    // Logs each call for a cell, also for a cell that is only measured, whereas displayed logs
    // those about to be shown.
    QList<IndexPath> asked;
    QList<IndexPath> displayed;
    QList<IndexPath> selected;
    // Distinct cells that went through the building step. Being a set, it does not grow if the
    // same cell is built twice, while subviewsAdded does.
    QSet<TableViewCell*> made;
    int subviewsAdded = 0;
    // Left empty, heightForRow answers -1, which makes the table use its default height.
    std::function<double(const IndexPath&)> height;

    int numberOfSections(TableView*) override { return int(rowsPerSection.size()); }
    int numberOfRows(TableView*, int section) override { return rowsPerSection[section]; }
    TableViewCell* cellForRow(TableView* table, const IndexPath& ip) override {
        asked << ip;
        auto* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("row"));
        // The tagged badge, not the cell's being new, decides whether to build. That also covers a
        // cell the table made itself through a registered factory and handed out by the dequeue.
        if (!cell->viewWithTag(100)) {
            made.insert(cell);
            // Built once per cell: a reused cell still has it.
            auto* badge = new Label(QRectF(200, 5, 40, 20));
            badge->setTag(100);
            cell->contentView()->addSubview(badge);
            ++subviewsAdded;
        }
        // Texts are written on each call, since a reused cell still shows those of its former row.
        cell->textLabel()->setText(QStringLiteral("第%1行").arg(ip.row));
        static_cast<Label*>(cell->viewWithTag(100))->setText(QString::number(ip.row));
        return cell;
    }
    double heightForRow(TableView*, const IndexPath& ip) override { return height ? height(ip) : -1; }
    void willDisplayCell(TableView*, TableViewCell*, const IndexPath& ip) override { displayed << ip; }
    void didSelectRow(TableView*, const IndexPath& ip) override { selected << ip; }
};

// Members are destroyed in reverse order, so rows, declared first, outlives the table that refers
// to it.
struct TableFixture : ::testing::Test {
    Rows rows;
    TableView table{QRectF(0, 0, 320, 568), TableView::Style::Plain};
    // Source and delegate go in before the reload that queries them. Tests with their own source
    // repeat these steps instead of calling this.
    void load() {
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.reloadData();
    }
};

} // namespace

TEST_F(TableFixture, AsksOnlyForVisibleRowsAndMoreAsItScrolls) {
    load();
    // 568 / 44: rows 0…12 are (partly) in view.
    ASSERT_EQ(rows.asked.size(), 13);
    EXPECT_EQ(rows.asked.last(), (IndexPath{0, 12}));
    // Each cell asked for is also announced for display, once and in the same order.
    EXPECT_EQ(rows.displayed, rows.asked);
    EXPECT_DOUBLE_EQ(table.contentHeight(), 44000);

    rows.asked.clear();
    table.setContentOffset(QPointF(0, 440));   // rows 10…22
    QList<IndexPath> expected;
    // The view now spans 440 to 1008. Rows 10 to 12 were already on screen and keep their cells,
    // so only 13 to 22 are asked for.
    for (int r = 13; r <= 22; ++r) expected << IndexPath{0, r};
    EXPECT_EQ(rows.asked, expected);
    EXPECT_EQ(table.visibleCells().size(), 13);

    // A long drag to the end still builds only what shows there, from the
    // few cells made at the start.
    rows.asked.clear();
    table.scrollToRow({0, 999}, TableView::ScrollPosition::Bottom, false);
    // At the bottom the offset is 44000 - 568 = 43432, which shows rows 987 to 999, 13 in all;
    // none of the rows jumped over may be built.
    EXPECT_LE(rows.asked.size(), 13);
    EXPECT_TRUE(table.cellForRow({0, 999}));
    EXPECT_FALSE(table.cellForRow({0, 500}));
    // 13 cells fill the view, which leaves room for one spare.
    EXPECT_LE(rows.made.size(), 14);
}

TEST_F(TableFixture, ReusedCellsKeepTheirSubviews) {
    load();
    // Each step of 300 points replaces six or seven rows, so cells pass through reuse many times.
    for (int y = 0; y < 4000; y += 300) table.setContentOffset(QPointF(0, y));
    // A cell that lost its badge on reuse would get a second one: the counter would rise and the
    // set would not.
    EXPECT_EQ(rows.subviewsAdded, rows.made.size());
    for (TableViewCell* cell : table.visibleCells()) {
        const IndexPath ip = table.indexPathForCell(cell);
        auto* badge = qobject_cast<Label*>(cell->viewWithTag(100));
        ASSERT_TRUE(badge);
        // Badge, label and frame are each checked against the row the table reports, to catch a
        // cell still carrying its previous row.
        EXPECT_EQ(badge->text(), QString::number(ip.row));
        EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("第%1行").arg(ip.row));
        EXPECT_EQ(cell->frame(), table.rectForRow(ip));
    }
}

TEST_F(TableFixture, SectionsHeightsHeadersAndHitTesting) {
    struct Sectioned : Rows {
        QWidget* viewForHeader(TableView*, int section) override {
            auto* v = new View(QRectF(0, 0, 320, 30));
            // The section number goes into the tag so that a header can be told from the others
            // later.
            v->setTag(500 + section);
            return v;
        }
        double heightForHeader(TableView*, int) override { return 30; }
    } sectioned;
    sectioned.rowsPerSection = {3, 2};
    // Only section 0 has its own height; -1 leaves the rows of section 1 at 44.
    sectioned.height = [](const IndexPath& ip) { return ip.section == 0 ? 50.0 : -1.0; };
    table.setDataSource(&sectioned);
    table.setDelegate(&sectioned);
    auto* header = new View(QRectF(0, 0, 320, 100));
    table.setTableHeaderView(header);
    table.reloadData();
    EXPECT_EQ(table.numberOfSections(), 2);
    // 100 points of table header and 30 of section header come before the first row.
    EXPECT_EQ(table.rectForRow({0, 0}), QRectF(0, 130, 320, 50));
    EXPECT_EQ(table.rectForRow({1, 0}), QRectF(0, 310, 320, 44));   // 100+30+150+30
    EXPECT_DOUBLE_EQ(table.contentHeight(), 100 + 30 + 150 + 30 + 88);
    // Row 1 of section 0 spans 180 to 230. The next point, y 290, falls in the second section
    // header, 280 to 310, which belongs to no row and gives -1 for both parts.
    EXPECT_EQ(table.indexPathForRow(QPointF(10, 200)), (IndexPath{0, 1}));
    EXPECT_EQ(table.indexPathForRow(QPointF(10, 150 + 130 + 10)), (IndexPath{-1, -1}));   // a header
    ASSERT_TRUE(table.headerView(1));
    EXPECT_EQ(table.headerView(1)->property("kitTag").isValid() ? 0 : qobject_cast<View*>(table.headerView(1))->tag(), 501);
}

TEST_F(TableFixture, TapSelectsCodeSelectionIsQuietAndSurvivesReload) {
    load();
    table.tapRow({0, 3});
    EXPECT_EQ(rows.selected, (QList<IndexPath>{{0, 3}}));
    EXPECT_TRUE(table.cellForRow({0, 3})->isSelected());
    // Selecting by code replaces the tapped row, but the delegate's log keeps its single entry.
    table.selectRow({0, 5});
    EXPECT_EQ(rows.selected.size(), 1);   // no delegate call for code
    EXPECT_FALSE(table.cellForRow({0, 3})->isSelected());
    table.reloadData();
    // Selection is held by index path, so the cell given to row 5 after the reload is marked
    // again.
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 5}));
    EXPECT_TRUE(table.cellForRow({0, 5})->isSelected());
    table.deselectRow({0, 5}, true);
    EXPECT_FALSE(table.cellForRow({0, 5})->isSelected());
    EXPECT_FALSE(table.indexPathForSelectedRow().isValid());
    // A reload with fewer rows drops rows out of range and keeps the offset valid.
    table.setContentOffset(QPointF(0, 40000));
    rows.rowsPerSection = {5};
    table.reloadData();
    // Five rows are 220 points high, less than the view, so the only valid offset left is 0.
    EXPECT_DOUBLE_EQ(table.contentOffset().y(), 0);
    EXPECT_EQ(table.visibleCells().size(), 5);
}

// The source calls reloadData while the table is still asking it for a cell. The table has to drop
// the pass it is in and lay out again with the new counts, even though the outer call still
// returns a cell for the old pass.
TEST_F(TableFixture, ReloadInsideCellForRowStartsOver) {
    // A paged list: building the loading row appends the next page.
    struct Paged : Rows {
        TableViewCell* cellForRow(TableView* table, const IndexPath& ip) override {
            TableViewCell* cell = Rows::cellForRow(table, ip);
            // Only the last row appends, and only below 20 rows, so the count goes 5, 15, 25 and
            // the nested reloads come to an end.
            if (ip.row == rowsPerSection[0] - 1 && rowsPerSection[0] < 20) {
                rowsPerSection[0] += 10;
                table->reloadData();
            }
            return cell;
        }
    } paged;
    paged.rowsPerSection = {5};
    table.setDataSource(&paged);
    table.setDelegate(&paged);
    table.reloadData();
    // Row 4 appended a page; row 14 is out of view, so no second page yet.
    EXPECT_EQ(table.numberOfRows(0), 15);
    // Rows 0 to 12 fill the view; a cell left over from the abandoned pass would raise this count.
    EXPECT_EQ(table.visibleCells().size(), 13);
    table.setContentOffset(QPointF(0, 200));
    // Row 14 starts at 616 and is now in view, which adds ten rows; at 25 the limit of 20 stops
    // further growth.
    EXPECT_EQ(table.numberOfRows(0), 25);
}

TEST_F(TableFixture, PullToRefreshRunsTheLoadAndEnds) {
    load();
    auto* refresh = new RefreshControl;
    refresh->setTitle(QStringLiteral("下拉刷新"));
    table.setRefreshControl(refresh);
    int loads = 0;
    refresh->addAction(ControlEvent::ValueChanged, [&] { ++loads; });
    table.simulateDrag(QPointF(0, 40));   // not far enough
    // Time for the content to spring back, so that the next drag starts from 0.
    kit::test::advance(1);
    EXPECT_EQ(loads, 0);
    EXPECT_DOUBLE_EQ(table.contentOffset().y(), 0);
    table.simulateDrag(QPointF(0, 200));
    // Counted before the clock moves: the action fires with the drag itself, not after the content
    // has settled.
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    kit::test::advance(1);
    // During a refresh the content rests below the top by the control's height instead of
    // returning to 0.
    EXPECT_DOUBLE_EQ(table.contentOffset().y(), -RefreshControl::kHeight);
    table.simulateDrag(QPointF(0, 200));   // already refreshing
    EXPECT_EQ(loads, 1);
    kit::test::advance(1);
    // The refresh lasts until this call; the way back to 0 then takes time on the clock again.
    refresh->endRefreshing();
    kit::test::advance(1);
    EXPECT_DOUBLE_EQ(table.contentOffset().y(), 0);
    EXPECT_FALSE(refresh->isRefreshing());
}

namespace {
// A cell that records its state hooks, as screens override them.
struct HookCell : TableViewCell {
    QStringList hooks;
    HookCell() : TableViewCell(Style::Default, QStringLiteral("hook")) {}
    void setHighlighted(bool on, bool animated) override {
        hooks << (on ? QStringLiteral("highlight") : QStringLiteral("unhighlight"));
        TableViewCell::setHighlighted(on, animated);
    }
    void setSelected(bool on, bool animated) override {
        hooks << (on ? QStringLiteral("select") : QStringLiteral("deselect"));
        TableViewCell::setSelected(on, animated);
    }
};
} // namespace

TEST_F(TableFixture, MousePressHighlightsReleaseSelectsAndReloadRowsAsksAgain) {
    struct Hooked : Rows {
        TableViewCell* cellForRow(TableView* t, const IndexPath& ip) override {
            asked << ip;
            auto* c = t->dequeueReusableCell(QStringLiteral("hook"));
            return c ? c : new HookCell;
        }
    } hooked;
    hooked.rowsPerSection = {5};
    table.setDataSource(&hooked);
    table.setDelegate(&hooked);
    table.reloadData();
    // The cast holds because this source makes only HookCell objects, and reuse goes by their
    // identifier "hook".
    auto* cell = static_cast<HookCell*>(table.cellForRow({0, 2}));
    ASSERT_TRUE(cell);
    // Drops whatever was logged while the table was being built, so the list starts with the
    // press.
    cell->hooks.clear();
    // A press on the cell's label reaches the cell.
    QWidget* inner = cell->textLabel();
    QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(cell, &press);
    EXPECT_EQ(cell->hooks, QStringList{QStringLiteral("highlight")});
    // A press alone must not select, as it may still turn into a scroll.
    EXPECT_TRUE(hooked.selected.isEmpty());
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, {}, {});
    QApplication::sendEvent(cell, &release);
    // On release the highlight goes first and the selection follows.
    EXPECT_EQ(cell->hooks, (QStringList{QStringLiteral("highlight"), QStringLiteral("unhighlight"), QStringLiteral("select")}));
    EXPECT_EQ(hooked.selected, QList<IndexPath>{(IndexPath{0, 2})});
    // The events above went straight to the cell. This attribute is what makes Qt pass a real
    // press on the label through to the cell behind it.
    EXPECT_TRUE(inner->testAttribute(Qt::WA_TransparentForMouseEvents));

    hooked.asked.clear();
    table.reloadRows({{0, 1}, {0, 3}});
    // Just the two named rows are asked for again; row 2 keeps its cell and its selection.
    EXPECT_EQ(hooked.asked, (QList<IndexPath>{{0, 1}, {0, 3}}));
    EXPECT_TRUE(table.cellForRow({0, 2})->isSelected());
}

TEST_F(TableFixture, MeasuringRowsWithRealCellsReusesThem) {
    // Heights measured by filling a cell through the screen's own
    // cell-for-row, as some screens do.
    table.registerCell(QStringLiteral("row"), [] { return new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("row")); });
    // Each measurement takes a cell from the table without showing it. The table has to get such
    // cells back, or measuring 1000 rows would leave 1000 of them.
    rows.height = [&](const IndexPath& ip) {
        TableViewCell* cell = rows.cellForRow(&table, ip);
        return cell->textLabel()->text().size() > 3 ? 60.0 : 44.0;
    };
    load();
    // Runs pending main-thread work before the cells are counted.
    test::drainMain();
    // Rows 0…9 are "第N行" (3 characters), later ones longer.
    EXPECT_DOUBLE_EQ(table.rectForRow({0, 9}).height(), 44);
    EXPECT_DOUBLE_EQ(table.rectForRow({0, 10}).height(), 60);
    // Ten rows of 44 and three of 60 cover the view, so 13 cells are shown and three more are
    // allowed.
    EXPECT_LE(table.findChildren<TableViewCell*>().size(), 16);
    table.setContentOffset(QPointF(0, 20000));
    test::drainMain();
    EXPECT_LE(table.findChildren<TableViewCell*>().size(), 16);
}

TEST_F(TableFixture, PlainHeadersStickToTheTopWhileTheirSectionScrolls) {
    struct Titled : Rows {
        QString titleForHeader(TableView*, int section) override { return QStringLiteral("第%1组").arg(section); }
    } titled;
    titled.rowsPerSection = {20, 20};
    table.setDataSource(&titled);
    table.setDelegate(&titled);
    // No header view or height is supplied, so the table builds 22-point headers from the titles.
    table.reloadData();
    // Section 0: header 0…22, rows to 902; section 1 header at 902.
    EXPECT_EQ(table.rectForHeader(1), QRectF(0, 902, 320, 22));
    table.setContentOffset(QPointF(0, 300));
    auto* h0 = qobject_cast<View*>(table.headerView(0));
    ASSERT_TRUE(h0);
    // Frames are in content coordinates, so a header held at the top has a y equal to the offset.
    EXPECT_DOUBLE_EQ(h0->frame().y(), 300);   // pinned
    table.setContentOffset(QPointF(0, 890));   // pushed up by the next header
    // The next header begins at 902, only 12 points below the top of the view. The 22-point header
    // therefore ends where that one starts and sits at 880, partly out of view.
    EXPECT_DOUBLE_EQ(h0->frame().y(), 902 - 22);
    table.setContentOffset(QPointF(0, 1000));
    auto* h1 = qobject_cast<View*>(table.headerView(1));
    ASSERT_TRUE(h1);
    EXPECT_DOUBLE_EQ(h1->frame().y(), 1000);
    ASSERT_TRUE(h1->findChild<Label*>());
    EXPECT_EQ(h1->findChild<Label*>()->text(), QStringLiteral("第1组"));
}

TEST(TableViewCell, HighlightedTextKeepsItsPlaceAndPadding) {
    // Where the first dark pixel of the text is, in points from the left.
    auto textStart = [](TableViewCell& cell) {
        // Two pixels per point, so the result, x / 2.0, is exact to half a point.
        QImage shot(QSize(320, 44) * 2, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(2);
        shot.fill(Qt::white);
        cell.render(&shot);
        // Columns form the outer loop, so the first dark pixel met is the leftmost one. A picture
        // without any gives -1, which the later check against 15 turns into a failure.
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixelColor(x, y).lightness() < 100) return x / 2.0;
        return -1.0;
    };
    struct Case {
        const char* what;
        TableViewCell::Style style;
        TableViewCell::SelectionStyle selection;
        bool customBackground;
    };
    const Case cases[] = {
        {"default, grey", TableViewCell::Style::Default, TableViewCell::SelectionStyle::Gray, false},
        {"default, blue", TableViewCell::Style::Default, TableViewCell::SelectionStyle::Blue, false},
        {"value 1", TableViewCell::Style::Value1, TableViewCell::SelectionStyle::Default, false},
        {"subtitle", TableViewCell::Style::Subtitle, TableViewCell::SelectionStyle::Gray, false},
        {"own selected background", TableViewCell::Style::Default, TableViewCell::SelectionStyle::Gray, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableViewCell cell(c.style, QStringLiteral("cell"));
        cell.setFrame(QRectF(0, 0, 320, 44));
        cell.setSelectionStyle(c.selection);
        if (c.customBackground) {
            auto* back = new View;
            back->setBackgroundColor(QColor(225, 235, 245));
            cell.setSelectedBackgroundView(back);
        }
        cell.textLabel()->setText(QStringLiteral("心血管内科"));
        // Grey 85 stays below the darkness limit of 100, so highlighted text is still found by
        // textStart.
        cell.textLabel()->setHighlightedTextColor(QColor(85, 85, 85));
        // The cell stands alone, outside a table, so its layout is run by hand before it is drawn.
        cell.layoutSubviews();
        const double normal = textStart(cell);
        cell.setHighlighted(true, false);
        const double highlighted = textStart(cell);
        // The highlight is taken off first, so that the selected state is measured on its own.
        cell.setHighlighted(false, false);
        cell.setSelected(true, false);
        const double selected = textStart(cell);
        EXPECT_GE(normal, 15);
        // Both values are whole multiples of 0.5, so comparing them for equality is exact.
        EXPECT_EQ(highlighted, normal);
        EXPECT_EQ(selected, normal);
    }
}

/*
 * Checks the test helpers that act on controls as a user would: finding by title, tapping, typing,
 * scrolling to a row and pulling to refresh. The first test uses a button and a text field, then
 * puts an alert over them; the second drives a table of 100 rows. Success is judged by what the
 * controls report, such as a tap counter or the list of selected rows.
 */
#include "kit/testing/AlertTesting.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(ControlTesting, FindersSeeButtonsByTitleAndTapsReachThem) {
    View window(QRectF(0, 0, 320, 568));
    window.show();
    auto* button = new Button(QRectF(20, 20, 120, 44));
    button->setTitle(QStringLiteral("提交"));
    window.addSubview(button);
    auto* field = new TextField(QRectF(20, 80, 200, 40));
    window.addSubview(field);
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&] { ++taps; });
    EXPECT_TRUE(test::tapText(QStringLiteral("提交")));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(test::typeText(field, QStringLiteral("李四abc")));
    EXPECT_EQ(field->text(), QStringLiteral("李四abc"));
    EXPECT_TRUE(field->isFirstResponder());
    // An alert over the window takes the taps and ends editing.
    AlertController::make(QString(), QStringLiteral("请先登录"), QStringLiteral("好"))->show(&window);
    EXPECT_FALSE(field->isFirstResponder());
    // The button itself is unchanged; the tap is refused because the alert covers it.
    EXPECT_FALSE(test::tap(button));
    EXPECT_TRUE(test::tapText(QStringLiteral("好")));
    EXPECT_EQ(test::shownAlert(), nullptr);
    test::settle();
}

TEST(ControlTesting, RowsAndPullToRefresh) {
    struct Source : TableViewDataSource, TableViewDelegate {
        QList<IndexPath> selected;
        int numberOfRows(TableView*, int) override { return 100; }
        TableViewCell* cellForRow(TableView* t, const IndexPath& ip) override {
            // Null while no cell is free for reuse. A reused cell still holds its old row's
            // number, so the text is set on both paths.
            auto* c = t->dequeueReusableCell(QStringLiteral("c"));
            if (!c) c = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("c"));
            c->textLabel()->setText(QString::number(ip.row));
            return c;
        }
        void didSelectRow(TableView*, const IndexPath& ip) override { selected << ip; }
    } source;
    TableView table(QRectF(0, 0, 320, 400), TableView::Style::Plain);
    table.setDataSource(&source);
    table.setDelegate(&source);
    ASSERT_TRUE(test::scrollToRow(&table, {0, 60}));
    EXPECT_EQ(test::scrollToRow(&table, {0, 60})->textLabel()->text(), QStringLiteral("60"));
    EXPECT_TRUE(test::tapRow(&table, {0, 99}));
    // Row 99 is the last of the 100, and the whole list is compared, so scrolling to row 60 must
    // not have selected anything.
    EXPECT_EQ(source.selected, (QList<IndexPath>{IndexPath{0, 99}}));

    auto* refresh = new RefreshControl;
    table.setRefreshControl(refresh);
    int loads = 0;
    refresh->addAction(ControlEvent::ValueChanged, [&] { ++loads; });
    // Reaching row 99 left the table far down, and the pull has to start from the top.
    table.scrollToTop();
    test::pullToRefresh(&table);
    EXPECT_EQ(loads, 1);
}

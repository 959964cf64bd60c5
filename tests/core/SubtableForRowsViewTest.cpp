/*
 * Drives a view with two tables side by side, groups on the left and the rows of the chosen group
 * on the right. A delegate with fixed data supplies the counts and texts and logs the taps
 * reported to it, while a helper reads back the texts the cells show. Each test gets a new view
 * and an empty log. Data is loaded by setting the delegate and then reloading; after a reload or a
 * tap the tests let the view settle before they read it.
 */
#include "ui/SubtableForRowsView.h"

#include "kit/testing/Testing.h"
#include "kit/ui/TableViewCell.h"

#include <QDir>
#include <gtest/gtest.h>

using ui::SubtableForRowsView;

namespace {

// Delegate over a fixed list. Its look-ups use QList::value, so an index out of range yields an
// empty text or a count of 0 instead of an assertion.
struct Groups : ui::SubtableForRowsViewDelegate {
    // The groups have three, one and no rows, so the right table's row count alone shows which
    // group it displays.
    QList<QPair<QString, QStringList>> groups = {
        {"内科", {"心血管内科", "消化内科", "呼吸内科"}},
        {"外科", {"骨科"}},
        {"儿科", {}},
    };
    // Taps in the order they were reported; tests compare the whole list, so an extra report fails
    // as well as a missing one.
    QStringList told;

    unsigned numberOfSectionsInSubtable(SubtableForRowsView*) override { return unsigned(groups.size()); }
    unsigned subtableNumberOfRowsInSection(SubtableForRowsView*, unsigned section) override {
        return unsigned(groups.value(int(section)).second.size());
    }
    QString subtableTextForSection(SubtableForRowsView*, unsigned section) override {
        return groups.value(int(section)).first;
    }
    QString subtableTextForIndexPath(SubtableForRowsView*, const kit::IndexPath& ip) override {
        return groups.value(ip.section).second.value(ip.row);
    }
    void subtableDidSelectedSection(SubtableForRowsView*, unsigned section) override {
        told << QString("section %1").arg(section);
    }
    void subtableDidSelectedIndexPath(SubtableForRowsView*, const kit::IndexPath& ip) override {
        // The row comes first and the section second: "row 0 of 1" is the first row of the second
        // group.
        told << QString("row %1 of %2").arg(ip.row).arg(ip.section);
    }
};

QStringList texts(kit::TableView* table) {
    QStringList out;
    for (int r = 0; r < table->numberOfRows(0); ++r) {
        kit::TableViewCell* cell = table->cellForRow({0, r});
        // A row without a cell gives "?", which keeps the list as long as the table and makes the
        // gap visible in a failed comparison.
        out << (cell ? cell->textLabel()->text() : QStringLiteral("?"));
    }
    return out;
}

class SubtableForRowsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<SubtableForRowsView>(QRectF(0, 0, 320, 504));
        view->show();
    }
    // Reloads and then lets pending work finish, so that the cells can be read straight
    // afterwards.
    void reload() {
        view->reloadTable();
        kit::test::settle();
    }
    std::unique_ptr<SubtableForRowsView> view;
    Groups groups;
};

} // namespace

TEST_F(SubtableForRowsViewTest, LayoutAndNoDelegate) {
    // The width of 320 is shared equally: 160 for each table, the right one starting at x = 160.
    EXPECT_EQ(view->superTable()->frame(), QRectF(0, 0, 160, 504));
    EXPECT_EQ(view->subTable()->frame(), QRectF(160, 0, 160, 504));
    EXPECT_EQ(view->borderColor(), kit::rgb(232, 231, 231));
    reload();
    // Without a delegate both tables are empty, and reloading them is allowed.
    EXPECT_EQ(view->superTable()->numberOfRows(0), 0);
    EXPECT_EQ(view->subTable()->numberOfRows(0), 0);
}

TEST_F(SubtableForRowsViewTest, RightTableFollowsTheLeftSelection) {
    view->setDelegate(&groups);
    view->setSelectionColor(Qt::white);
    reload();
    EXPECT_EQ(texts(view->superTable()), (QStringList{"内科", "外科", "儿科"}));
    // Nothing selected yet: section 0.
    EXPECT_EQ(texts(view->subTable()), (QStringList{"心血管内科", "消化内科", "呼吸内科"}));

    // The default selection neither reloads the right table nor tells anyone.
    view->setDefaultIndexPath({0, 1});
    // Time passes before the check, so a late reload of the right table would be caught too.
    kit::test::advance(0.5);
    EXPECT_EQ(view->currentSection(), 1u);
    EXPECT_EQ(texts(view->subTable()), (QStringList{"心血管内科", "消化内科", "呼吸内科"}));
    EXPECT_TRUE(groups.told.isEmpty());
    // The new section is already current although the right table still shows the old rows;
    // reloading by hand brings up the single row of group 1.
    view->subTable()->reloadData();
    kit::test::settle();
    EXPECT_EQ(texts(view->subTable()), QStringList{"骨科"});

    // A left tap reloads the right table and tells the delegate, also when
    // the row is already the selected one.
    view->superTable()->tapRow({0, 2});
    kit::test::settle();
    // The third group has no rows, so the right table must be emptied and not keep those of the
    // group before.
    EXPECT_EQ(view->subTable()->numberOfRows(0), 0);
    view->superTable()->tapRow({0, 0});
    view->superTable()->tapRow({0, 0});
    kit::test::settle();
    // Three taps give three reports, the last for a row that was selected already. The default
    // selection made earlier is not among them.
    EXPECT_EQ(groups.told, (QStringList{"section 2", "section 0", "section 0"}));
    EXPECT_EQ(view->superTable()->indexPathForSelectedRow(), (kit::IndexPath{0, 0}));
    EXPECT_EQ(texts(view->subTable()).size(), 3);
}

TEST_F(SubtableForRowsViewTest, RightTapIsReportedAndLeavesNoSelection) {
    view->setDelegate(&groups);
    reload();
    view->superTable()->tapRow({0, 1});
    kit::test::settle();
    // The left tap has logged "section 1"; clearing it leaves only what the right tap reports.
    groups.told.clear();
    view->subTable()->tapRow({0, 0});
    kit::test::advance(0.5);
    EXPECT_EQ(groups.told, QStringList{"row 0 of 1"});
    // The right row is deselected after the tap, while the left table keeps its group, as the
    // current section shows.
    EXPECT_FALSE(view->subTable()->indexPathForSelectedRow().isValid());
    EXPECT_EQ(view->currentSection(), 1u);
}

TEST_F(SubtableForRowsViewTest, Renders) {
    view->setDelegate(&groups);
    view->setSelectionColor(Qt::white);
    reload();
    view->setDefaultIndexPath({0, 0});
    kit::test::advance(0.5);
    const QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    // Two pixels per point, 640 by 1008 in all. The pixel positions below are in these doubled
    // units, so a row of 44 points is 88 pixels high.
    QImage shot(QSize(320, 504) * 2, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(2);
    shot.fill(Qt::white);
    view->render(&shot);
    EXPECT_TRUE(shot.save(dir + "/SubtableForRowsView.png"));
    // The chosen group is drawn in the selection colour on the grey left side.
    EXPECT_EQ(shot.pixelColor(20, 60), QColor(Qt::white));
    // The same spot one row further down, in a group that is not selected.
    EXPECT_EQ(shot.pixelColor(20, 60 + 88), kit::rgb(245, 245, 245));
    // Its text is the platform's dark grey, clearly darker than the grey of
    // disabled text.
    auto darkest = [&shot](int row) {
        int least = 255;
        // 300 pixels stay inside the left table, which is 320 wide here, and the 10 pixels left
        // out above and below keep the row's edges from counting as text.
        for (int x = 0; x < 300; ++x)
            for (int y = row * 88 + 10; y < row * 88 + 78; ++y) least = std::min(least, shot.pixelColor(x, y).lightness());
        return least;
    };
    // Lightness runs from 0 for black to 255 for white, so these are upper limits on the darkest
    // pixel of each text.
    EXPECT_LE(darkest(0), 90);
    EXPECT_LT(darkest(1), 20) << "the other groups stay black";
}

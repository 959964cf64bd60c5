/*
 * Checks the shared table-row cells and a segmented control by their geometry, colours and view
 * tree, then draws one row of each kind inside a real table. Layout is driven by hand in most
 * tests: a frame is set, layoutSubviews is called, and only then are the child frames read. Tests
 * whose numbers depend on text width run on a fixture that swaps the process-wide text measurer
 * for a fixed one. The last test leaves layout to the table itself and saves the result as a
 * picture.
 */
#include "ui/ContactSelectionCell.h"
#include "ui/CustomBorderSegmentControl.h"
#include "ui/CustomArrowCell.h"
#include "ui/CustomSelectionCell.h"
#include "ui/EditViewCell.h"
#include "ui/LoadingViewCell.h"
#include "ui/PopTableViewCell.h"
#include "ui/TextEditorCell.h"
#include "ui/UITextFieldEx.h"

#include "kit/foundation/Bundle.h"
#include "kit/testing/Testing.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasurer.h"

#include "kit/ui/TableView.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Every character 10 points wide at 14 points (wide ones 14), so widths are exact.
class FixedMeasurer : public ::testing::Test {
protected:
    // The shared measurer is set by address and lives inside the fixture, so TearDown has to
    // detach it before gtest destroys the fixture. Otherwise text measured by a later test would
    // go through a dangling pointer.
    void SetUp() override { kit::TextMeasurer::setShared(&measurer); }
    void TearDown() override { kit::TextMeasurer::setShared(nullptr); }
    kit::FixedTextMeasurer measurer{0.5, 1.0, 1.2};
};

} // namespace

TEST(CustomArrowCell, LineStaysAtTheFirstLayoutsBottom) {
    kit::View table(QRectF(0, 0, 320, 400));
    // Made with new because it becomes a child of the table, and a Qt parent deletes its children.
    auto* made = new CustomArrowCell(kit::TableViewCell::Style::Default, "arrow");
    CustomArrowCell& cell = *made;
    EXPECT_EQ(cell.accessoryType(), kit::TableViewCell::AccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell.textLabel()->textColor(), kit::rgb(61, 61, 61));
    // As a table places a row: in the table first, then the row's frame.
    table.addSubview(made);
    // The line is one point high and sits inside the row, so a 50 point row puts it at y = 50 - 1
    // = 49.
    cell.setFrame(QRectF(0, 0, 320, 50));
    cell.layoutSubviews();
    EXPECT_EQ(cell.line()->frame(), QRectF(0, 49, 320, 1));
    EXPECT_EQ(cell.line()->superview(), cell.contentView());
    // Following the new height would move the line to 79. It must stay at 49, so the first layout
    // has to see the row's final height already.
    cell.setFrame(QRectF(0, 0, 320, 80));
    cell.layoutSubviews();
    EXPECT_EQ(cell.line()->frame(), QRectF(0, 49, 320, 1));
}

TEST(CustomArrowCell, TheLineOfARowNotYetInATableNeverBecomesAWindow) {
    // A list shows or hides the line as it fills a row the table has just
    // made; a window of its own would take the app window's focus away.
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        kit::View table(QRectF(0, 0, 320, 400));
        auto* made = new CustomArrowCell(kit::TableViewCell::Style::Default, "arrow");
        // Called before the row has a superview. Showing a Qt widget that has no parent opens it
        // as a top-level window, so the line must be a child of the content view from construction
        // on.
        made->line()->setHidden(hidden);
        EXPECT_FALSE(made->line()->isWindow());
        EXPECT_EQ(made->line()->superview(), made->contentView());
        table.addSubview(made);
        made->setFrame(QRectF(0, 0, 320, 50));
        made->layoutSubviews();
        // A hidden line is still placed by the layout, and the layout must not change whether it
        // is hidden.
        EXPECT_EQ(made->line()->frame(), QRectF(0, 49, 320, 1));
        EXPECT_EQ(made->line()->isHidden(), hidden);
    }
}

TEST(LoadingViewCell, SpinsInTheMiddleWheneverLaidOut) {
    LoadingViewCell cell(kit::TableViewCell::Style::Default, "loading");
    cell.setFrame(QRectF(0, 0, 320, 44));
    cell.layoutSubviews();
    kit::ActivityIndicator* spinner = cell.activityView();
    // The spinner hangs on the cell itself, not on its content view; its centre is half of 320 by
    // 44.
    EXPECT_EQ(spinner->superview(), &cell);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->frame().center(), QPointF(160, 22));
    cell.stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    // Stopping lasts only until the next layout, which starts the spinner again.
    cell.layoutSubviews();
    EXPECT_TRUE(spinner->isAnimating());
}

TEST(TextEditorCell, FieldInsetAndReference) {
    TextEditorCell cell(kit::TableViewCell::Style::Default, "editor");
    cell.setFrame(QRectF(0, 0, 300, 60));
    cell.layoutSubviews();
    // Ten points are kept free on each side: 300 - 20 = 280 wide and 60 - 20 = 40 high.
    EXPECT_EQ(cell.textEditor()->frame(), QRectF(10, 10, 280, 40));
    EXPECT_EQ(cell.textEditor()->clearButtonMode(), kit::ViewMode::WhileEditing);
    auto entry = std::make_shared<kit::Object>();
    // The field carries a shared pointer to an object of the caller's choice; the check below
    // compares identity, not content.
    cell.textEditor()->reference = entry;
    EXPECT_EQ(cell.textEditor()->reference, entry);
}

TEST_F(FixedMeasurer, ContactSelectionCellNameAndTag) {
    ContactSelectionCell cell(kit::TableViewCell::Style::Default, "contact");
    EXPECT_EQ(cell.cornerRadius(), 4);
    EXPECT_EQ(cell.selectedBackgroundView(), cell.customSelectedBackground());

    // With no name the label shrinks to nothing and the tag moves to the left margin of 10.
    cell.setNameText("");
    EXPECT_EQ(cell.lblName()->frame().width(), 0);
    EXPECT_EQ(cell.lblVerified()->frame().x(), 10);

    cell.setNameText("张三");   // two wide characters at 14 points
    EXPECT_EQ(cell.lblName()->frame(), QRectF(10, 13, 28, 20));
    // The tag starts where the name ends, 10 + 28 = 38, and its seven wide characters take 7 x 14
    // = 98 points.
    EXPECT_EQ(cell.lblVerified()->frame(), QRectF(38, 13, 98, 20));

    // The tag shows only when asked for, and only once.
    EXPECT_EQ(cell.lblVerified()->superview(), nullptr);
    // The flag works in reverse of what a reader may expect: true takes the tag off the row, false
    // puts it on.
    cell.setContactVerified(true);
    EXPECT_EQ(cell.lblVerified()->superview(), nullptr);
    cell.setContactVerified(false);
    cell.setContactVerified(false);
    // Counts the label among all descendants of the content view, so the repeated call with false
    // must not leave it there twice.
    EXPECT_EQ(cell.contentView()->findChildren<kit::Label*>().count(cell.lblVerified()), 1);
    EXPECT_EQ(cell.lblVerified()->text(), "［验证就诊人］");
    cell.setContactVerified(true);
    EXPECT_EQ(cell.lblVerified()->superview(), nullptr);
}

TEST(CustomSelectionCell, ChoiceDrawnOnTheTitleOnly) {
    CustomSelectionCell cell(kit::TableViewCell::Style::Default, "option");
    cell.setTitleText("A");
    // Two spaces are put before the title as its left padding, so the label's text is not the text
    // that was passed in.
    EXPECT_EQ(cell.titleLabel()->text(), "  A");
    cell.setFrame(QRectF(0, 0, 300, 50));
    cell.layoutSubviews();
    EXPECT_EQ(cell.titleLabel()->frame(), QRectF(0, 10, 300, 40));
    cell.setSelected(true);
    EXPECT_EQ(cell.titleLabel()->borderColor(), kit::rgb(225, 87, 133));
    EXPECT_EQ(cell.titleLabel()->backgroundColor(), kit::rgb(201, 231, 229));
    // Code that needs the choice has to ask isChosen, as the table test below does, because
    // isSelected stays false even after setSelected(true).
    EXPECT_FALSE(cell.isSelected());   // the platform's selection look never shows
    cell.setSelected(false);
    EXPECT_EQ(cell.titleLabel()->borderColor(), kit::rgb(231, 232, 234));
    EXPECT_EQ(cell.titleLabel()->backgroundColor(), QColor(Qt::white));
}

TEST(PopTableViewCell, TintedOnlyForACampusRow) {
    PopTableViewCell cell(QSizeF(200, 10), "pop");
    // The box is inset by 5 on the left and right: 200 - 10 = 190.
    EXPECT_EQ(cell.innerView()->frame(), QRectF(5, 2, 190, 38));
    EXPECT_EQ(cell.viewWithTag(755), cell.innerView());
    const QList<QWidget*> own = cell.subviews();
    // indexOf gives -1 for a view that is not in the list and 0 for the lowest one; either would
    // make the index on the next line invalid.
    ASSERT_GT(own.indexOf(cell.contentView()), 0);
    EXPECT_EQ(own.at(own.indexOf(cell.contentView()) - 1), cell.innerView()) << "the box lies under the text";
    cell.setSelected(true);
    EXPECT_EQ(cell.innerView()->backgroundColor(), QColor(Qt::white));
    cell.branchFlag = "1";
    // The row was already set selected above, so this second call has to recolour the box for the
    // new flag instead of returning early as no change.
    cell.setSelected(true);
    EXPECT_EQ(cell.innerView()->backgroundColor(), kit::rgb(201, 231, 229));
    cell.setSelected(false);
    EXPECT_EQ(cell.innerView()->backgroundColor(), QColor(Qt::white));
}

TEST(PopTableViewCell, TextShowsOnTheTintedBox) {
    PopTableViewCell cell(QSizeF(200, 44), "pop");
    cell.setFrame(QRectF(0, 0, 200, 44));
    cell.textLabel()->setText("城东院区");
    cell.branchFlag = "1";
    cell.setSelected(true);
    cell.layoutSubviews();
    QImage shot(QSize(200, 44), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    cell.render(&shot);
    int text = 0, tint = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 44; ++y) {
            const QColor c = shot.pixelColor(x, y);
            // Each comparison adds 0 or 1. The tint has a lightness of (231 + 201) / 2 = 216, so
            // only dark text pixels fall below 80 and the two counts never share a pixel.
            text += c.lightness() < 80;
            tint += c == kit::rgb(201, 231, 229);
        }
    EXPECT_GT(text, 30) << "the row's text is drawn over the box";
    EXPECT_GT(tint, 1000);
}

TEST_F(FixedMeasurer, EditViewCellSplitsTheBox) {
    EditViewCell cell(kit::TableViewCell::Style::Default, "edit");
    cell.setFrame(QRectF(0, 0, 320, 60));
    cell.setPreText("姓名");   // 2 wide characters at 15 points: 30, plus 10
    cell.layoutSubviews();
    EXPECT_EQ(cell.preLabel()->frame().width(), 40);
    // The field begins 5 points after the title, 40 + 5 = 45, and ends 5 points before the right
    // edge of the box.
    EXPECT_EQ(cell.tfContent()->frame().x(), 45);
    EXPECT_EQ(cell.tfContent()->frame().right(), cell.backView()->frame().width() - 5);
    cell.setPreText("一个很长很长很长很长的标题");
    // Thirteen wide characters would need 13 x 15 + 10 = 205 points, but the title is capped at
    // 100. No layout is asked for here, so setPreText has to resize the label itself.
    EXPECT_EQ(cell.preLabel()->frame().width(), 100);
    cell.setContentText("张三");
    EXPECT_EQ(cell.editText(), "张三");
    cell.setEditEnable(false);
    EXPECT_FALSE(cell.tfContent()->isEnabled());
}

TEST(CustomBorderSegmentControl, OldLookOnlyOnOldSystems) {
    // The version is set before each control is built, and each control is checked while its own
    // setting holds.
    kit::Settings::set("systemVersion", "8.1");
    const CustomBorderSegmentControl plain(QStringList{"上午", "下午"});
    EXPECT_EQ(plain.titleFont(), kit::SegmentedControl(QStringList{"上午", "下午"}).titleFont());
    kit::Settings::set("systemVersion", "6.1");
    const CustomBorderSegmentControl old(QStringList{"上午", "下午"});
    EXPECT_EQ(old.titleFont().pixelSize(), kit::systemFont(14).pixelSize());
    EXPECT_EQ(old.numberOfSegments(), 2);
}

namespace {

// One of each row kind, as the screens put them in a table.
struct RowKinds : kit::TableViewDataSource {
    // Must agree with the switch below: rows 0 to 3 have a case each and row 4 falls to the
    // default.
    int numberOfRows(kit::TableView*, int) override { return 5; }
    // Builds a new cell on every call, without asking the table for one to reuse.
    kit::TableViewCell* cellForRow(kit::TableView*, const kit::IndexPath& ip) override {
        switch (ip.row) {
        case 0: {
            auto* c = new CustomArrowCell(kit::TableViewCell::Style::Default, "arrow");
            c->textLabel()->setText("就诊时间");
            return c;
        }
        case 1: {
            auto* c = new CustomSelectionCell(kit::TableViewCell::Style::Default, "option");
            c->setTitleText("初诊");
            return c;
        }
        case 2: {
            auto* c = new ContactSelectionCell(kit::TableViewCell::Style::Default, "contact");
            c->setNameText("张三");
            // False is the value that shows the tag, so the picture includes it.
            c->setContactVerified(false);
            return c;
        }
        case 3: {
            auto* c = new TextEditorCell(kit::TableViewCell::Style::Default, "editor");
            c->textEditor()->setPlaceholder("请填写身高");
            return c;
        }
        default:
            return new LoadingViewCell(kit::TableViewCell::Style::Default, "loading");
        }
    }
};

} // namespace

TEST(SharedCells, RenderInATable) {
    // Declared before the table so that it is destroyed after it; the table holds only its
    // address.
    RowKinds rows;
    kit::TableView table(QRectF(0, 0, 320, 300), kit::TableView::Style::Plain);
    // Five rows of 54 take 270 of the 300 points, so every row is in view, and the arrow row's
    // line lands at 54 - 1 = 53.
    table.setRowHeight(54);
    table.setDataSource(&rows);
    table.show();
    table.reloadData();
    kit::test::settle();
    table.selectRow({0, 1});
    kit::test::settle();
    // An index path reads section first, then row. The row must exist before the casts, which rely
    // on the row order in RowKinds.
    ASSERT_NE(table.cellForRow({0, 1}), nullptr);
    EXPECT_TRUE(static_cast<CustomSelectionCell*>(table.cellForRow({0, 1}))->isChosen());
    const auto* arrow = static_cast<CustomArrowCell*>(table.cellForRow({0, 0}));
    EXPECT_EQ(const_cast<CustomArrowCell*>(arrow)->line()->frame().y(), 53);   // the row's bottom
    // Drawn at twice the size, 640 x 600 pixels; the device pixel ratio keeps the drawing in
    // points.
    QImage shot(QSize(320, 300) * 2, QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(2);
    shot.fill(Qt::white);
    table.render(&shot);
    // The picture goes to the directory named by the environment, or to the temporary one; the
    // test checks only that it could be written.
    const QString dir = qEnvironmentVariable("TEST_OUTPUT_DIR", QDir::tempPath());
    EXPECT_TRUE(shot.save(dir + "/SharedCells.png"));
}

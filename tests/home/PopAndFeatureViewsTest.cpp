// Two views of the home subsystem: the pop-up table menu (opening, choosing,
// closing and what its delegate hears) and the featured-department view's
// layout with and without an introduction and experts.

#include "home/Branch.h"
#include "home/FeatureDetailView.h"
#include "home/PopTableView.h"
#include "net/List.h"
#include "ui/PopTableViewCell.h"

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextMeasurer.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The tests use a null flag for a campus still being built, so passing QString() here makes a row
// that can be seen but not chosen.
home::BranchPtr branch(const QString& name, const QString& flag) {
    auto b = std::make_shared<home::Branch>();
    b->name = name;
    b->flag = flag;
    return b;
}

class Chooser : public home::PopTableViewDelegate {
public:
    // Appends instead of keeping the last index, so a test can tell silence from one report and
    // notices a choice reported twice.
    void popTableViewDidSelectedIndex(home::PopTableView*, int index) override { heard << index; }
    QList<int> heard;
};

// Gives each test a key window of 320 by 568 points and one chooser that hears whichever pop-up
// make() built last.
class PopTableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<kit::Window>(QRectF(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // A pop-up that has closed and been destroyed has already cleared the QPointer, so only
        // one still alive is deleted here, while its window and delegate both exist.
        if (pop) delete pop.data();
        window.reset();
    }
    // Overwrites pop without deleting what it pointed to, so an earlier pop-up must be gone before
    // this is called again.
    home::PopTableView* make(const QList<home::BranchPtr>& items) {
        pop = new home::PopTableView(QSizeF(200, 132), QPointF(250, 40));
        pop->setDelegate(&chooser);
        pop->setDataSource(items);
        return pop;
    }
    // Offers the tap to each recogniser under the pop-up until one accepts it; false means none
    // did. The open table spans x 60 to 260 and y 218 to 350, so (20, 540) lies beside and below
    // it.
    bool tapOutside() {
        // The overlay's tap recogniser, as a finger beside the table.
        for (auto* r : pop->findChildren<kit::TapGestureRecognizer*>())
            if (r->simulateTap(QPointF(20, 540))) return true;
        return false;
    }

    std::unique_ptr<kit::Window> window;
    QPointer<home::PopTableView> pop;
    Chooser chooser;
    // The tests count on this order: rows 0 and 1 can be chosen, row 2 has no flag and cannot.
    const QList<home::BranchPtr> campuses{branch("湖滨院区", "HBYQ01"), branch("岑渡院区", "CDYQ02"),
                                          branch("城西院区", QString())};
};

TEST_F(PopTableViewTest, OpensToTheCentreReportsTheChosenCampusAndCloses) {
    home::PopTableView* p = make(campuses);
    // The pop-up itself covers the whole window as the overlay; the 200 by 132 given in make() is
    // the size of the table inside it.
    EXPECT_EQ(p->frame(), QRectF(0, 0, 320, 568));
    EXPECT_EQ(p->backgroundColor(), kit::rgb(50, 50, 50, 0.6));
    p->showAnimated(true);
    EXPECT_EQ(p->parentWidget(), window.get());
    kit::TableView* table = p->tableView();
    EXPECT_TRUE(table->isHidden()) << "shows 0.1 s after the opening starts";
    kit::test::advance(0.1);
    EXPECT_FALSE(table->isHidden());
    kit::test::advance(0.2);
    // Centred in the window: (320 - 200) / 2 = 60 and (568 - 132) / 2 = 218.
    EXPECT_EQ(table->frame(), QRectF(60, 218, 200, 132));
    EXPECT_EQ(table->borderWidth(), 2);
    kit::test::renderWindow("PopTableView-open");

    // Rows: names, the chosen one ticked; a campus without a flag is being built.
    auto* first = qobject_cast<ui::PopTableViewCell*>(table->cellForRow({0, 0}));
    auto* third = qobject_cast<ui::PopTableViewCell*>(table->cellForRow({0, 2}));
    ASSERT_TRUE(first && third);
    EXPECT_EQ(first->textLabel()->text(), "湖滨院区");
    EXPECT_EQ(first->accessoryType(), kit::TableViewCell::AccessoryType::Checkmark);
    EXPECT_EQ(first->branchFlag, "HBYQ01");
    EXPECT_EQ(third->textLabel()->text(), "城西院区（正在建设中）");
    EXPECT_EQ(third->textLabel()->textColor(), kit::rgb(157, 157, 157));
    EXPECT_EQ(third->accessoryType(), kit::TableViewCell::AccessoryType::None);

    // The campus being built cannot be chosen: the pop-up stays.
    table->tapRow({0, 2});
    // Longer than the 0.2 s a closing takes below, so one started by mistake would have ended and
    // been heard by now.
    kit::test::advance(0.5);
    // Stops the test if the pop-up is gone, because p and table are plain pointers into it and are
    // used again below.
    ASSERT_TRUE(pop);
    EXPECT_TRUE(chooser.heard.isEmpty());

    // The second one: it closes back to where it came from and says so.
    table->tapRow({0, 1});
    // The index changes with the tap itself; only the report to the delegate waits for the
    // animation.
    EXPECT_EQ(p->selectedIndex(), 1);
    kit::test::advance(0.14);
    EXPECT_TRUE(table->isHidden());
    EXPECT_TRUE(chooser.heard.isEmpty()) << "told when the closing ends";
    kit::test::advance(0.06);
    EXPECT_EQ(chooser.heard, QList<int>{1});
    // The pop-up goes by a deferred delete, which no event loop is running to deliver, so it is
    // sent by hand. From here on p and table dangle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pop) << "gone from the window";
}

// A tap outside reports the selected index if it names a campus with a flag, and otherwise closes
// in silence. Index 0 is heard as {0}; index 2 has no flag, 7 lies past the three items, and 0 in
// an empty list names nothing.
TEST_F(PopTableViewTest, ATapOutsideClosesWithTheChoiceMadeBeforeWhenItCanBeChosen) {
    const struct {
        const char* name;
        QList<home::BranchPtr> items;
        int selected;
        QList<int> heard;
    } cases[] = {
        {"nothing chosen: the first", campuses, 0, {0}},
        {"a campus being built", campuses, 2, {}},
        {"an index beyond the items", campuses, 7, {}},
        {"no items", {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chooser is shared by all the cases, so reports from the one before must go first.
        chooser.heard.clear();
        home::PopTableView* p = make(c.items);
        p->setSelectedIndex(c.selected);
        p->showAnimated(true);
        kit::test::advance(0.3);
        EXPECT_EQ(p->tableView()->numberOfRows(0), c.items.size());
        ASSERT_TRUE(tapOutside());
        kit::test::advance(0.2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(chooser.heard, c.heard);
        // Each case has to end with the pop-up destroyed, since the next make() reuses the
        // pointer.
        EXPECT_FALSE(pop);
    }
}

TEST(FeatureDetailViewTest, WithoutExpertsOrIntroductionThePageKeepsItsDefaultHeights) {
    home::FeatureDetailView view(nullptr, QString());
    view.setFrame(QRectF(0, 0, 320, 568));
    EXPECT_EQ(view.scrollView()->frame(), QRectF(0, 0, 320, 568));
    EXPECT_TRUE(view.scrollView()->isPagingEnabled());
    EXPECT_EQ(view.titleDeptLabel()->text(), "科室介绍");
    EXPECT_EQ(view.titleDeptLabel()->frame(), QRectF(60, 83, 200, 37));
    EXPECT_EQ(view.deptBannerImageView()->frame(), QRectF(15, 120, 290, 140));
    EXPECT_EQ(view.deptTextLabel()->frame(), QRectF(15, 263, 289, 82));
    EXPECT_EQ(view.expertView()->frame(), QRectF(10, 345, 300, 235));
    // The blocks stack without gaps: the text starts at 263 and is 82 high, which puts the experts
    // at 345, and their 235 end the page at 580, a little more than the 568 of the frame.
    EXPECT_EQ(view.scrollView()->contentSize(), QSizeF(320, 580));
    EXPECT_EQ(view.titleDoctorLabel()->text(), "走进专家");
    EXPECT_EQ(view.time()->text(), "门诊时间");
    EXPECT_TRUE(view.doctorNameLabel()->text().isEmpty());
    EXPECT_TRUE(view.openRuleDesLabel()->text().isEmpty());
    // The bundle's banner arrives from a worker.
    EXPECT_TRUE(kit::test::waitUntil([&] { return !view.deptBannerImageView()->image().isNull(); }, 5000));
}

TEST(FeatureDetailViewTest, TheIntroductionAndTheLastExpertTakeTheirMeasuredHeights) {
    // The first expert has only a name, so a view that picked the wrong one would show empty
    // labels.
    QVariantMap reply{{"items", QVariantList{
                                    QVariantMap{{"doctorName", "第一位"}},
                                    QVariantMap{{"doctorName", "林晓岚"}, {"departmentName", "产科"},
                                                {"slogan", "守护每一次孕育"}, {"introduction", QString("擅长高危妊娠管理。").repeated(6)},
                                                {"openRuleDes", "周二上午、周四下午"},
                                                {"doctorPhoto", "file:///etc/hosts"}},
                                }}};
    auto list = net::List::make(reply, net::modelFactory<doctors::Expert>());
    const QString introduction = QStringLiteral("<p>产科是本院的重点专科之一，开设普通门诊、专科门诊和专家门诊。</p>").repeated(3);
    home::FeatureDetailView view(list, introduction);
    ASSERT_TRUE(view.expert());
    EXPECT_EQ(view.doctorNameLabel()->text(), "林晓岚") << "the last one";
    EXPECT_EQ(view.doctorDeptlabel()->text(), "产科");
    EXPECT_EQ(view.openRuleDesLabel()->text(), "周二上午、周四下午");
    // The introduction shows as text, at the height it needs.
    const QString shown = view.deptTextLabel()->text();
    EXPECT_FALSE(shown.contains("<p>"));
    // Measured with the view's own function, so the comparison shows that the label takes this
    // height; that the height is enough for the text is what isTruncated() checks.
    const double deptHeight = home::FeatureDetailView::textHeight(shown, kit::boldSystemFont(13), 289);
    EXPECT_DOUBLE_EQ(view.deptTextLabel()->frame().height(), deptHeight);
    EXPECT_FALSE(view.deptTextLabel()->isTruncated());
    const double expertHeight =
        home::FeatureDetailView::textHeight(view.doctorIntroductionLabel()->text(), kit::boldSystemFont(13), 289);
    EXPECT_DOUBLE_EQ(view.doctorIntroductionLabel()->frame().height(), expertHeight);
    EXPECT_DOUBLE_EQ(view.time()->frame().y(), 148 + expertHeight);
    EXPECT_DOUBLE_EQ(view.expertView()->frame().y(), 263 + deptHeight);
    // The expert block is 148 above its introduction, the measured text, and 42 below. With
    // heights of 100 and 60, for example, the page would be 263 + 100 + 148 + 60 + 42 = 613 high.
    EXPECT_DOUBLE_EQ(view.scrollView()->contentSize().height(), 263 + deptHeight + 148 + expertHeight + 42);
    // A photo address that is no web address loads nothing.
    EXPECT_TRUE(view.doctorHeadImageView()->imageUrl().isEmpty());
}

} // namespace

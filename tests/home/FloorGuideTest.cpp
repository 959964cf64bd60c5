// The floor list (no page id: shown on the main stack) and the floor plan
// (S10039): the bundle's floors in order, rows as tall as their text, the
// arrow on floors with a plan, the plan fitted to the screen, zoomed up to
// five times and kept centred, and plan names that must not be followed.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "home/ClinicFloorCell.h"
#include "home/DetailFloorViewController.h"
#include "home/FloorNavigationViewController.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/PropertyList.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextMeasurer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

class FloorGuideTest : public apptest::ScreenTest {
protected:
    std::shared_ptr<home::FloorNavigationViewController> showList() {
        auto list = std::make_shared<home::FloorNavigationViewController>();
        app::PageManager::shareInstance()->curStack()->pushViewController(list, false);
        advance(1);
        waitUntil([&] { return !list->floorList().isEmpty(); }, 5000);
        return list;
    }
    home::DetailFloorViewController* plan() const { return screenAs<home::DetailFloorViewController>(); }
    // Opens the plan page with `name` and lets its picture arrive.
    void openPlan(const QString& name) {
        open("S10039", {{QStringLiteral("imageName"), name}});
        letTheNetworkRun(100);   // the picture is read on a worker
        advance(0.1);
    }
};

} // namespace

TEST_F(FloorGuideTest, TheListShowsTheBundlesFloorsInOrderAsTallAsTheirText) {
    const auto list = showList();
    EXPECT_EQ(title(), "院内导航");
    EXPECT_TRUE(seesText("门诊大楼楼层导航"));
    const QVariantList floors = list->floorList();
    ASSERT_EQ(floors.size(), 7);
    kit::TableView* table = list->floorTable();
    ASSERT_EQ(table->numberOfSections(), 7);
    EXPECT_EQ(table->frame(), QRectF(10, 64 + 40, 300, 568 - 64 - 40));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap floor = floors.at(i).toMap();
        auto* cell = qobject_cast<home::ClinicFloorCell*>(scrollTo(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->number()->text(), floor.value("number").toString());
        EXPECT_EQ(cell->content()->text(), floor.value("description").toString());
        // Every line of the description shows: measured at the label's width.
        EXPECT_FALSE(cell->content()->isTruncated());
        const double text = kit::TextMeasurer::shared()
                                .boundingSize(floor.value("description").toString(), kit::systemFont(15), 300 - 40)
                                .height();
        EXPECT_DOUBLE_EQ(table->rectForRow({i, 0}).height(), text + 55);
        EXPECT_EQ(cell->accessoryType(), kit::TableViewCell::AccessoryType::DisclosureIndicator);
    }
    // Sections stand 10 apart, in file order.
    EXPECT_DOUBLE_EQ(table->rectForRow({1, 0}).top(), table->rectForRow({0, 0}).bottom() + 10);
    EXPECT_TRUE(seesText("1F 一楼"));
    screenshot("FloorNavigation-list");

    // The top floor has no plan: no arrow, and a tap opens nothing.
    auto* last = qobject_cast<home::ClinicFloorCell*>(scrollTo(6));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->accessoryType(), kit::TableViewCell::AccessoryType::None);
    ASSERT_TRUE(kit::test::tapRow(table, {6, 0}));
    advance(1);
    EXPECT_EQ(topScreen(), list.get());

    // A floor with a plan opens it.
    scrollTo(2);
    ASSERT_TRUE(kit::test::tapRow(table, {2, 0}));
    advance(1);
    ASSERT_EQ(topPageId(), "S10039");
    EXPECT_EQ(topParameters().value("imageName"), QVariant(QStringLiteral("floor_2f.svg")));
}

TEST(ClinicFloorCellTest, TheArrowFollowsWhetherAPlanIsNamed) {
    const struct {
        QVariant imageName;
        bool arrow;
    } cases[] = {
        {QStringLiteral("floor_2f.svg"), true}, {QStringLiteral("1.png"), true}, {QStringLiteral("plan.png"), true},
        {QString(), false}, {QVariant(), false},
    };
    for (const auto& c : cases) {
        home::ClinicFloorCell cell(QStringLiteral("ClinicFloorCell"));
        cell.setFrame(QRectF(0, 0, 300, 44));
        QVariantMap floor{{"number", "2F"}, {"description", "产科门诊"}};
        if (c.imageName.isValid()) floor.insert("imageName", c.imageName);
        cell.setClinicFloor(floor);
        EXPECT_EQ(cell.accessoryType() == kit::TableViewCell::AccessoryType::DisclosureIndicator, c.arrow)
            << c.imageName.toString().toStdString();
        EXPECT_EQ(home::ClinicFloorCell::hasPlan(floor), c.arrow);
    }
}

TEST_F(FloorGuideTest, APlanFitsTheWidthZoomsUpToFiveTimesAndStaysCentred) {
    openPlan(QStringLiteral("floor_2f.svg"));
    home::DetailFloorViewController* page = plan();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(title(), "院内导航");
    kit::ScrollView* scroll = page->scrollView();
    kit::ImageView* image = page->imageView();
    ASSERT_TRUE(waitUntil([&] { return !image->image().isNull(); }, 5000));
    // 960 × 1350 drawn: a third of that, the view's width, centred below the bar.
    EXPECT_EQ(scroll->frame(), QRectF(0, 64, 320, 504));
    EXPECT_DOUBLE_EQ(image->frame().width(), 320);
    EXPECT_DOUBLE_EQ(image->frame().height(), 450);
    EXPECT_DOUBLE_EQ(image->frame().y(), (504 - 450) / 2.0);
    EXPECT_EQ(scroll->contentSize(), QSizeF(320, 450));
    screenshot("S10039-plan");

    // Pinched far out: five times and no more; and back in: no less than fitted.
    scroll->simulatePinch(20);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 5);
    EXPECT_EQ(scroll->contentSize(), QSizeF(1600, 2250));
    EXPECT_EQ(image->frame().topLeft(), QPointF(0, 0)) << "larger than the view: no offset";
    screenshot("S10039-zoomed");
    scroll->simulatePinch(0.01);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    // Smaller than the view: centred both ways.
    EXPECT_EQ(image->center(), QPointF(160, 252));

    // Ctrl and the wheel zoom too.
    QWheelEvent wheel(QPointF(160, 200), scroll->mapToGlobal(QPointF(160, 200)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll, &wheel);
    EXPECT_GT(scroll->zoomScale(), 1);

    // Opened again for another floor: the new plan, fitted afresh.
    goBack();
    openPlan(QStringLiteral("floor_b1.svg"));
    ASSERT_EQ(plan(), page);
    ASSERT_TRUE(waitUntil([&] { return !image->image().isNull(); }, 5000));
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_DOUBLE_EQ(image->frame().width(), 320);
}

TEST_F(FloorGuideTest, NamesOutsideTheBundleOrWithoutAPictureLeaveThePageAsItWas) {
    // A picture exists outside the resource folder: the names must not reach it.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile::copy(kit::Bundle::resourcePath() + "/images/floor_1f.svg", outside.filePath("plan.svg"));
    const QString relative = QDir(kit::Bundle::resourcePath()).relativeFilePath(outside.filePath("plan.svg"));
    for (const QString& name : {relative, outside.filePath("plan.svg"), QStringLiteral("../resources/images/floor_1f.svg"),
                                QStringLiteral("images/floor_1f.svg"), QStringLiteral("missing.svg"),
                                QStringLiteral("Floors.plist"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        openPlan(name);
        home::DetailFloorViewController* page = plan();
        ASSERT_NE(page, nullptr);
        letTheNetworkRun(200);
        advance(0.1);
        EXPECT_TRUE(page->imageView()->image().isNull());
        EXPECT_EQ(page->imageView()->frame(), QRectF());
        goBack();
    }
    EXPECT_FALSE(home::DetailFloorViewController::isPlainFileName("a/b.svg"));
    EXPECT_FALSE(home::DetailFloorViewController::isPlainFileName("..svg"));
    EXPECT_TRUE(home::DetailFloorViewController::isPlainFileName("floor_1f.svg"));
}

// Campus, hospital and banner records, the looping banner view and the
// animated arrow, without a back-end.

#include "HeldImageLoader.h"

#include "home/Branch.h"
#include "home/HomeExpandView.h"
#include "home/Hospital.h"
#include "home/LoopImgView.h"

#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/testing/Testing.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

#include <gtest/gtest.h>

using namespace home;

// The table holds what is received and what is shown. 湖滨院区A has five characters and loses only its
// first, while a name of four or fewer stays whole.
TEST(BranchTest, LongNamesKeepTheirLastFourCharactersAndSurviveTheArchive) {
    const struct {
        const char* reply;
        const char* shown;
    } cases[] = {
        {"湖滨", "湖滨"},
        {"岑渡院区", "岑渡院区"},
        {"湖滨院区A", "滨院区A"},
        {"澄川市栎园妇幼医院岑渡院区", "岑渡院区"},
    };
    kit::KeyedUnarchiver::registerClass<Branch>(QString::fromLatin1(Branch::kClassName));
    for (const auto& c : cases) {
        // The keys differ from the fields they fill: hospitalFlag goes to flag, hospitalName to
        // name.
        auto branch = net::makeModel<Branch>({{"hospitalFlag", "F1"}, {"hospitalName", QString::fromUtf8(c.reply)}});
        EXPECT_EQ(branch->name, QString::fromUtf8(c.shown)) << c.reply;
        auto back = kit::KeyedUnarchiver::unarchiveObject<Branch>(kit::KeyedArchiver::archivedData(branch));
        // Stops the test here on a null result, since the next lines dereference it.
        ASSERT_TRUE(back);
        EXPECT_EQ(back->name, branch->name);
        EXPECT_EQ(back->flag, "F1");
    }
    // Missing and null keys leave the fields null.
    auto bare = net::makeModel<Branch>({{"hospitalName", QVariant::fromValue(nullptr)}});
    // isNull is stricter than isEmpty: a field set to an empty text would fail here. The flag's
    // key is missing, the name's is null.
    EXPECT_TRUE(bare->flag.isNull());
    EXPECT_TRUE(bare->name.isNull());
}

TEST(HospitalTest, AMissingOrNullKeyNeverClearsAField) {
    Hospital record;
    // The id comes as a number and is kept as text, 1001 becoming "1001".
    record.setDic({{"hospitalName", "湖滨院区"}, {"hospitalPhone", "0571-1"}, {"hospitalId", 1001}});
    EXPECT_EQ(record.hospitalId, "1001");
    record.setDic({{"hospitalName", "岑渡院区"}, {"hospitalPhone", QVariant::fromValue(nullptr)}});
    EXPECT_EQ(record.hospitalName, "岑渡院区");
    EXPECT_EQ(record.hospitalPhone, "0571-1");
    record.setDic({});
    EXPECT_EQ(record.hospitalName, "岑渡院区");
    // An empty text is a value: it replaces.
    record.setDic({{"hospitalPhone", ""}});
    // The phone still held 0571-1 from the first call, as neither the null nor the empty map
    // touched it.
    EXPECT_EQ(record.hospitalPhone, "");
    // The shared record starts empty and asking for a load.
    Hospital::resetShared();
    EXPECT_TRUE(Hospital::shareInstance()->needReload());
    EXPECT_TRUE(Hospital::shareInstance()->hospitalName.isNull());
    EXPECT_EQ(Hospital::shareInstance(), Hospital::shareInstance());
}

namespace {

// The fixture is its own delegate, but hears taps only in tests that call setDelegate(this).
class LoopImgViewTest : public ::testing::Test, public LoopImgViewDelegate {
protected:
    void clickBannerWithIndex(const LoopImagePtr& banner) override { tapped << banner->articleTitle; }

    // Title and picture carry the same number, counted from 1, so order() and tapped can be
    // compared with the same short texts.
    QList<LoopImagePtr> banners(int n) {
        QList<LoopImagePtr> out;
        for (int i = 1; i <= n; ++i) {
            auto b = std::make_shared<LoopImage>();
            b->articleTitle = QString::number(i);
            b->imgUrl = QStringLiteral("https://127.0.0.1:9/b%1.png").arg(i);
            out << b;
        }
        return out;
    }
    // The page order as banner titles (placeholder pages as "-").
    QStringList order() {
        QStringList out;
        for (QWidget* page : view.pages()) {
            auto* picture = qobject_cast<kit::ImageView*>(page);
            const QString url = picture ? picture->imageUrl().toString() : QString();
            // Takes what follows the last b, then what stands before the dot: b2.png gives 2.png,
            // then 2.
            out << (url.isEmpty() ? QStringLiteral("-") : url.section('b', -1).section('.', 0, 0));
        }
        return out;
    }
    double x() { return view.scrollView()->contentOffset().x(); }
    int dot() { return view.pagecontrol()->currentPage(); }

    // Declared before the view, so it is built first and destroyed last. The view's picture
    // requests wait in it until a test calls their callback, the second of each pair.
    HeldImageLoader loader;
    LoopImgView view{QRectF(0, 0, 320, 183.5)};
    QStringList tapped;
};

} // namespace

TEST_F(LoopImgViewTest, ThreeBannersLoopOneStepEvery3SecondsAndWrapWithoutAnimation) {
    view.setDelegate(this);
    view.setBanners(banners(3));
    // The first banner's page asks for its picture alone, the others once it
    // is in or, as here, failed.
    ASSERT_EQ(loader.requests.size(), 1);
    EXPECT_EQ(order(), (QStringList{"-", "1", "-", "-", "-"}));
    loader.requests.first().second(QImage());
    // Three banners make five pages: a copy of the last in front and a copy of the first behind,
    // so a step past either end has a page to show.
    EXPECT_EQ(order(), (QStringList{"3", "1", "2", "3", "1"}));
    EXPECT_EQ(loader.requests.size(), 5);
    EXPECT_EQ(view.scrollView()->contentSize(), QSizeF(5 * 320, 183.5));
    // Page 0 is the copy of banner 3, so the view starts one page width in, on banner 1.
    EXPECT_EQ(x(), 320);
    EXPECT_EQ(view.pagecontrol()->numberOfPages(), 3);
    EXPECT_TRUE(view.isTimerRunning());

    // The dot is x / 320 - 1, so 640 gives 1. The third step leads from 960 to the copy of banner
    // 1 at 1280, and the view is then found at 320 with dot 0.
    const struct {
        double x;
        int dot;
    } steps[] = {{640, 1}, {960, 2}, {320, 0}, {640, 1}};
    for (const auto& s : steps) {
        // Rounds last 3.5 s, so ticks at 3, 6, 9 and 12 s fall one in each of the four, and the
        // next would come only at 15 s.
        kit::test::advance(3);
        kit::test::advance(0.5);   // the animated scroll ends
        EXPECT_EQ(x(), s.x);
        EXPECT_EQ(dot(), s.dot);
    }
    view.bannerClick();
    EXPECT_EQ(tapped, QStringList{"2"});
}

TEST_F(LoopImgViewTest, DraggingBackFromTheFirstBannerEndsOnTheLastAndPausesTheTimer) {
    view.setBanners(banners(3));
    view.scrollView()->simulateDragBegin(QPointF(200, 0));
    EXPECT_FALSE(view.isTimerRunning());
    view.scrollView()->simulateDragEnd(QPointF(300, 0));
    EXPECT_TRUE(view.isTimerRunning());
    // One second is less than the timer's 3, so the move comes from the drag alone. It goes back
    // to the copy of banner 3 on page 0 and ends on the real one at 3 * 320 = 960.
    kit::test::advance(1);
    EXPECT_EQ(x(), 960);
    EXPECT_EQ(dot(), 2);
}

TEST_F(LoopImgViewTest, OneBannerIsTappableWithoutDotsOrTimerAndNoneShowsThePlaceholder) {
    view.setDelegate(this);
    view.setBanners(banners(1));
    // A single banner gets no copies at the ends, so there is one page and nothing to loop.
    EXPECT_EQ(order(), QStringList{"1"});
    EXPECT_FALSE(view.isTimerRunning());
    EXPECT_TRUE(view.pagecontrol()->isHidden());
    view.bannerClick();
    EXPECT_EQ(tapped, QStringList{"1"});

    view.setBanners({});
    EXPECT_EQ(order(), QStringList{"-"});
    EXPECT_FALSE(view.isTimerRunning());
    view.bannerClick();
    EXPECT_EQ(tapped, QStringList{"1"}) << "the placeholder opens nothing";
}

TEST(HomeExpandViewTest, ShowsItsThreePicturesInTurnAndStopsOutOfAView) {
    kit::View host(QRectF(0, 0, 320, 568));
    auto* arrow = new HomeExpandView(QRectF(0, 0, 75, 31));
    EXPECT_FALSE(arrow->isAnimating());
    host.addSubview(arrow);
    ASSERT_TRUE(arrow->isAnimating());
    // No time passes, but the first picture needs this call to show.
    kit::test::advance(0);
    EXPECT_EQ(arrow->imageIndex(), 1) << "the first picture shows at once";
    kit::test::advance(0.4);
    EXPECT_EQ(arrow->imageIndex(), 2);
    kit::test::advance(0.4);
    EXPECT_EQ(arrow->imageIndex(), 0) << "after the last picture, a turn's pause (0.4 s)";
    // The pause began at 0.8 s and lasts until 1.2 s: at 1.15 s the index is still 0, at 1.25 s it
    // is 1 again.
    kit::test::advance(0.35);
    EXPECT_EQ(arrow->imageIndex(), 0);
    kit::test::advance(0.1);
    EXPECT_EQ(arrow->imageIndex(), 1);
    arrow->removeFromSuperview();
    EXPECT_FALSE(arrow->isAnimating());
    EXPECT_EQ(arrow->imageIndex(), 0);
    // Once removed, the arrow no longer belongs to host, so the test has to delete it.
    delete arrow;
}

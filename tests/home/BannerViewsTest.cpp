// The two banner views no screen creates: the plain paging row of views and
// the still banner with its bar.

#include "home/HomeBannerView.h"
#include "home/LoopScrollView.h"

#include "kit/testing/Testing.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

#include <gtest/gtest.h>

namespace {
struct Chosen : LoopScrollViewDelegate {
    QList<int> pages;
    void loopScrollViewDidSelectedIndex(LoopScrollView*, int index) override { pages << index; }
};
} // namespace

TEST(LoopScrollView, LaysThePagesSideBySideAndChoosesWhereTheScrollingStops) {
    QList<kit::View*> pages{new kit::View(QRectF()), new kit::View(QRectF()), new kit::View(QRectF())};
    LoopScrollView view(QRectF(0, 0, 300, 120), pages);
    Chosen chosen;
    view.loopDelegate = &chosen;
    EXPECT_TRUE(view.isScrollEnabled());
    EXPECT_TRUE(view.isPagingEnabled());
    EXPECT_EQ(view.contentSize(), QSizeF(900, 120));
    EXPECT_EQ(pages[2]->frame(), QRectF(600, 0, 300, 120));
    EXPECT_EQ(pages[2]->tag(), 2);
    EXPECT_EQ(view.selectIndex(), 0);

    // A flick moves one page; the deceleration's end chooses it.
    view.simulateDrag(QPointF(-60, 0), QPointF(-800, 0));
    kit::test::advance(0.5);
    EXPECT_EQ(view.selectIndex(), 1);
    EXPECT_EQ(chosen.pages, QList<int>{1});
    // Chosen in code: told, and scrolled there animated.
    view.setSelectIndex(2);
    EXPECT_EQ(chosen.pages, (QList<int>{1, 2}));
    kit::test::advance(0.5);
    EXPECT_DOUBLE_EQ(view.contentOffset().x(), 600);
    // A drag that ends where it is does not choose again.
    view.simulateDragBegin(QPointF(0, 0));
    view.simulateDragEnd();
    kit::test::advance(0.5);
    EXPECT_EQ(chosen.pages.size(), 2);

    // One view fills the page and nothing scrolls.
    auto* only = new kit::View(QRectF());
    view.setLoopViews({only});
    EXPECT_FALSE(view.isScrollEnabled());
    EXPECT_EQ(only->frame(), QRectF(0, 0, 300, 120));
    EXPECT_EQ(view.loopViews().size(), 1);
    EXPECT_EQ(view.selectIndex(), 0);
}

TEST(HomeBannerView, ShowsTheBundledBannerOverItsBarWithOneHiddenDot) {
    HomeBannerView banner(QRectF(0, 0, 320, 150));
    EXPECT_FALSE(banner.imageView()->image().isNull());
    EXPECT_EQ(banner.bottomBar()->frame(), QRectF(0, 122, 320, 28));
    EXPECT_EQ(banner.pageControl()->frame(), QRectF(260, 0, 50, 28));
    EXPECT_EQ(banner.pageControl()->numberOfPages(), 1);
    EXPECT_TRUE(banner.scrollView()->isPagingEnabled());
    EXPECT_EQ(banner.pageControl()->currentPageIndicatorTintColor(), kit::rgb(225, 87, 133));
}

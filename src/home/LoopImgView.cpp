/*
 * Runs an endless banner strip made of a paging scroll view, a page indicator and a repeating
 * timer. setBanners lays out the pages and, for two or more banners, starts the timer, whose ticks
 * call scrollBanner to move one page on. When that animation or a drag's deceleration ends,
 * doWithScrollView jumps from a copy to the real page and updates the indicator, from which
 * bannerClick takes its index. A drag or a move to the background stops the timer; the end of the
 * drag or becoming active starts it again.
 */
#include "LoopImgView.h"

#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

#include <QPointer>
#include <cmath>

namespace home {

LoopImgView::LoopImgView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    m_scrollView = new kit::ScrollView(QRectF(0, 0, frame.width(), frame.height()), this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setDelegate(this);

    m_bottomView = new kit::View(QRectF(0, frame.height() - 21, frame.width(), 21), this);
    m_bottomView->setBackgroundColor(Qt::black);
    m_bottomView->setAlpha(0.7);
    m_pagecontrol = new kit::PageControl(m_bottomView);
    m_pagecontrol->setFrame(QRectF(m_bottomView->frame().width() - 110, 3, 100, 15));
    m_pagecontrol->setPageIndicatorTintColor(QColor(Qt::lightGray));
    m_pagecontrol->setCurrentPageIndicatorTintColor(ui::theme::accent());
    m_pagecontrol->setHidesForSinglePage(true);

    // The token is taken here, on the main thread; its copies may travel
    // with a notice posted on another.
    const kit::Lifetime::Token alive = lifetime().token();
    auto& center = kit::NotificationCenter::defaultCenter();
    m_backgroundObserver = kit::ObserverToken(center.addObserver(
        kit::Application::didEnterBackgroundNotification(), [alive, this](const kit::Notification&) {
            // The token is tested inside the posted block, not before posting, as the view may be
            // destroyed while the block waits.
            kit::async([alive, this] {
                if (alive) stopTimer();
            });
        }));
    m_activeObserver = kit::ObserverToken(center.addObserver(
        kit::Application::didBecomeActiveNotification(), [alive, this](const kit::Notification&) {
            kit::async([alive, this] {
                // Fewer than two banners have nothing to loop through, and a timer already running
                // is kept so that two never tick side by side.
                if (alive && m_bannerArr.size() >= 2 && !isTimerRunning()) startTimer();
            });
        }));
}

LoopImgView::~LoopImgView() {
    stopTimer();
    if (m_scrollView) m_scrollView->setDelegate(nullptr);
}

bool LoopImgView::isTimerRunning() const { return m_bannerTimer && m_bannerTimer->isValid(); }

void LoopImgView::startTimer() {
    // A repeating timer: once the view is gone it stops itself.
    m_bannerTimer = kit::Timer::scheduled(interval(), true, [alive = lifetime().token(), this](kit::Timer& timer) {
        if (!alive) {
            timer.invalidate();
            return;
        }
        scrollBanner();
    });
}

void LoopImgView::stopTimer() {
    if (m_bannerTimer) m_bannerTimer->invalidate();
    m_bannerTimer.reset();
}

void LoopImgView::clearPages() {
    // The list holds plain pointers, so it is emptied right after the deletion and keeps none to a
    // destroyed page.
    for (QWidget* page : m_pages) delete page;
    m_pages.clear();
}

void LoopImgView::layoutPageControl(int pages) {
    m_pagecontrol->setNumberOfPages(pages);
    // The indicator ends 10 points before the bar's right edge: in a bar 320 wide, an indicator 60
    // wide starts at 320 - 60 - 10 = 250.
    const double s = m_pagecontrol->sizeForNumberOfPages(pages).width();
    m_pagecontrol->setFrame(QRectF(m_bottomView->frame().width() - s - 10, 3, s, 15));
}

kit::Image LoopImgView::placeholder() {
    return kit::Image::named(placeholderName(), kit::Image::displayPixelsPerPoint());
}

void LoopImgView::setBanners(const QList<LoopImagePtr>& banners) {
    // With the old timer stopped first, the start at the end makes a new one, with a full interval
    // read from m_inactiveTime at that moment.
    stopTimer();
    clearPages();
    const double w = m_scrollView->frame().width();
    const double h = m_scrollView->frame().height();
    const int n = int(banners.size());
    if (n == 0) {
        m_bannerArr.clear();
        auto* placeholder = new kit::ImageView(QRectF(0, 0, w, h));
        placeholder->setImage(LoopImgView::placeholder());
        placeholder->setContentMode(kit::ContentMode::ScaleToFill);
        m_scrollView->addSubview(placeholder);
        // Kept among the pages so that the next clearPages removes the placeholder too.
        m_pages << placeholder;
        m_scrollView->setContentSize(QSizeF(w, h));
        m_scrollView->setContentOffset(QPointF(0, 0));
        m_pagecontrol->setCurrentPage(0);
        layoutPageControl(1);
        return;
    }
    m_bannerArr = banners;
    QList<LoopImagePtr> order = banners;
    if (n >= 2) {
        // Banners A, B, C become the pages C, A, B, C, A, so banner k, counted from 0, sits on
        // page k + 1.
        order.prepend(banners.last());
        order.append(banners.first());
    }
    const kit::Image placeholder = LoopImgView::placeholder();
    QList<kit::ImageView*> pages;
    for (int i = 0; i < order.size(); ++i) {
        auto* page = new kit::ImageView(QRectF(i * w, 0, w, h));
        page->setContentMode(kit::ContentMode::AspectFill);
        page->setClipsToBounds(true);
        page->setImage(placeholder);
        page->setUserInteractionEnabled(true);
        auto* control = new kit::Control(page);
        control->setFrame(QRectF(0, 0, w, h));
        control->setTag(100 + i);
        // The action carries no page number; bannerClick goes by the indicator, so a copy and its
        // original lead to the same banner.
        control->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { bannerClick(); }));
        m_scrollView->addSubview(page);
        m_pages << page;
        pages << page;
    }
    // The page shown first (the first banner) asks for its picture alone;
    // the others once it is in or failed, so that they neither compete with
    // it nor open connections of their own beside the ones it uses.
    const int shown = n >= 2 ? 1 : 0;
    // Guarded pointers, because the first picture may be answered after another setBanners has
    // deleted these pages.
    QList<QPointer<kit::ImageView>> rest;
    QStringList restUrls;
    for (int i = 0; i < order.size(); ++i) {
        if (i == shown) continue;
        rest << pages[i];
        restUrls << order[i]->imgUrl;
    }
    pages[shown]->setImageUrl(order[shown]->imgUrl, placeholder, [rest, restUrls, placeholder](bool) {
        for (qsizetype i = 0; i < rest.size(); ++i)
            if (rest[i]) rest[i]->setImageUrl(restUrls[i], placeholder);
    });
    m_scrollView->setContentSize(QSizeF(order.size() * w, h));
    layoutPageControl(n);
    if (n == 1) {
        m_scrollView->setContentOffset(QPointF(0, 0));
        m_pagecontrol->setCurrentPage(0);
        return;
    }
    // Page 0 is the copy of the last banner, so the strip opens on page 1, the first real one.
    m_scrollView->setContentOffset(QPointF(w, 0));
    m_pagecontrol->setCurrentPage(0);
    if (!isTimerRunning()) startTimer();
}

void LoopImgView::scrollBanner() {
    // A tick during a drag or its run-out is skipped, not made up for; the next tick tries again.
    if (m_scrollView->isDragging() || m_scrollView->isDecelerating() || m_scrollView->isTracking()) return;
    const double w = m_scrollView->frame().width();
    m_scrollView->setContentOffset(QPointF(m_scrollView->contentOffset().x() + w, 0), true);
}

void LoopImgView::doWithScrollView() {
    const double x = m_scrollView->contentOffset().x();
    const double w = m_scrollView->frame().width();
    const int n = int(m_bannerArr.size());
    if (n == 0 || w <= 0) return;
    // The two outer branches close the loop. With three banners and w = 320, offset 0 is the copy
    // of the last banner and moves to 960, the real one; offset 1280 is the copy of the first and
    // moves to 320. Copy and original show the same banner, so the picture stays the same across
    // the jump.
    if (x < w) {
        m_scrollView->setContentOffset(QPointF(n * w, 0));
    } else if (x > n * w) {
        m_scrollView->setContentOffset(QPointF(w, 0));
    } else {
        // Between the copies the offset goes to the nearest page: for 500 and w = 320, 500 / 320
        // gives 1, and the remainder 180 is over 160, so it becomes page 2.
        const long X = long(x);
        const long V = long(w);
        long page = X / V;
        if (double(X % V) > w / 2) page += 1;
        m_scrollView->setContentOffset(QPointF(page * w, 0));
    }
    // Read back after the correction above, less one for the leading copy: offset 960 at w = 320
    // is page 3, indicator 2.
    m_pagecontrol->setCurrentPage(int(m_scrollView->contentOffset().x() / w) - 1);
}

void LoopImgView::bannerClick() {
    if (m_scrollView->isDragging() || m_scrollView->isDecelerating() || m_scrollView->isTracking()) return;
    const int index = m_pagecontrol->currentPage();
    // The range test also covers the empty list, where the indicator stands at 0 but there is no
    // banner to hand over.
    if (!m_delegate || index < 0 || index >= m_bannerArr.size()) return;
    m_delegate->clickBannerWithIndex(m_bannerArr[index]);
}

void LoopImgView::scrollViewWillBeginDragging(kit::ScrollView*) { stopTimer(); }

void LoopImgView::scrollViewDidEndDragging(kit::ScrollView*, bool) {
    // The strip may still be decelerating when the timer starts; scrollBanner lets ticks pass
    // until it rests.
    if (!isTimerRunning() && m_bannerArr.size() >= 2) startTimer();
}

void LoopImgView::scrollViewDidEndDecelerating(kit::ScrollView*) { doWithScrollView(); }

void LoopImgView::scrollViewDidEndScrollingAnimation(kit::ScrollView*) { doWithScrollView(); }

void LoopImgView::drawRect(QPainter& painter, const QRectF& rect) {
    kit::View::drawRect(painter, rect);
    const QRectF r(QPointF(0, 0), frame().size());
    // Scroll view and bar follow the view's size at drawing time, and are touched only when their
    // frames differ, so a repaint at the same size moves nothing.
    if (m_scrollView && m_scrollView->frame() != r) m_scrollView->setFrame(r);
    if (m_bottomView) {
        const QRectF bar(0, r.height() - 21, r.width(), 21);
        if (m_bottomView->frame() != bar) m_bottomView->setFrame(bar);
    }
}

} // namespace home

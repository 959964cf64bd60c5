/*
 * Builds a one-page picture strip with a bar laid over its lower edge, all in the constructor.
 * After that only the scroll callback acts, turning the offset into the current dot.
 */
#include "HomeBannerView.h"

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

namespace {
constexpr double kBannerBarHeight = 28;
}

HomeBannerView::HomeBannerView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    const double width = frame.width();
    const double height = frame.height();
    m_scrollView = new kit::ScrollView(QRectF(0, 0, width, height));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setDelegate(this);
    addSubview(m_scrollView);
    m_image = new kit::ImageView(QRectF(0, 0, width, height));
    m_image->setImage(kit::Image::named(QStringLiteral("banner.png")));
    m_image->setContentMode(kit::ContentMode::ScaleToFill);
    m_scrollView->addSubview(m_image);
    // As large as the frame, so there is exactly one page, matching the page count set below.
    m_scrollView->setContentSize(QSizeF(width, height));

    m_bar = new kit::View(QRectF(0, height - kBannerBarHeight, width, kBannerBarHeight));
    m_bar->setBackgroundColor(Qt::black);
    addSubview(m_bar);
    m_pageControl = new kit::PageControl;
    // Placed in the bar's own coordinates: at a width of 320 it runs from 260 to 310, leaving 10
    // points at the right.
    m_pageControl->setFrame(QRectF(width - 60, 0, 50, kBannerBarHeight));
    m_pageControl->setCurrentPageIndicatorTintColor(kit::rgb(225, 87, 133));
    m_pageControl->setHidesForSinglePage(true);
    m_pageControl->setNumberOfPages(1);
    m_bar->addSubview(m_pageControl);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so each is
    // shown explicitly.
    for (QWidget* w : {static_cast<QWidget*>(m_scrollView), static_cast<QWidget*>(m_image), static_cast<QWidget*>(m_bar),
                       static_cast<QWidget*>(m_pageControl)})
        w->show();
}

// The dot follows the offset: the page is the offset over the width.
void HomeBannerView::scrollViewDidScroll(kit::ScrollView* scrollView) {
    const double width = scrollView->frame().width();
    if (width <= 0) return;
    // The cast cuts the fraction off: at width 320 an offset of 480 gives 1.5 and so page 1.
    m_pageControl->setCurrentPage(int(scrollView->contentOffset().x() / width));
}

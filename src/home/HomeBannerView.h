#pragma once
// A still banner: the bundled picture "banner.png" in a paging scroll view
// over a black bar 28 points high whose page control follows the scrolling.
// No screen creates it; the home page shows its banners in LoopImgView.

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace kit {
class ImageView;
class PageControl;
}

class HomeBannerView : public kit::View, private kit::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit HomeBannerView(const QRectF& frame, QWidget* parent = nullptr);

    kit::ScrollView* scrollView() const { return m_scrollView; }
    kit::View* bottomBar() const { return m_bar; }
    kit::PageControl* pageControl() const { return m_pageControl; }
    kit::ImageView* imageView() const { return m_image; }

private:
    void scrollViewDidScroll(kit::ScrollView*) override;

    kit::ScrollView* m_scrollView = nullptr;
    kit::ImageView* m_image = nullptr;
    kit::View* m_bar = nullptr;
    kit::PageControl* m_pageControl = nullptr;
};

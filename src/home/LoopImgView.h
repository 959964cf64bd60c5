#pragma once
// The looping banners of the home page: n banners laid out as n + 2 pages
// (a copy of the last before the first, a copy of the first after the last)
// that scroll on by themselves every few seconds, with a page indicator in a
// dark bar along the bottom. Without banners it shows the placeholder
// picture. A tap hands the banner at the current page to the delegate.

#include "LoopImage.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Image.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace kit {
class Timer;
}

namespace home {

class LoopImgViewDelegate {
public:
    virtual ~LoopImgViewDelegate() = default;
    virtual void clickBannerWithIndex(const LoopImagePtr& banner) = 0;
};

class LoopImgView : public kit::View, public kit::ScrollViewDelegate {
    Q_OBJECT
public:
    // The bundled picture shown while there are no banners and while a
    // banner's picture loads, decoded with the pixels the screen shows.
    static QString placeholderName() { return QStringLiteral("banner.png"); }
    static kit::Image placeholder();

    explicit LoopImgView(const QRectF& frame, QWidget* parent = nullptr);
    ~LoopImgView() override;

    // Shows the list (nullptr or empty: the placeholder).
    void setBanners(const QList<LoopImagePtr>& banners);
    QList<LoopImagePtr> bannerArr() const { return m_bannerArr; }

    int branchtag() const { return m_branchtag; }
    void setBranchtag(int tag) { m_branchtag = tag; }
    LoopImgViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(LoopImgViewDelegate* delegate) { m_delegate = delegate; }
    int inactiveTime() const { return m_inactiveTime; }
    void setInactiveTime(int seconds) { m_inactiveTime = seconds; }

    kit::ScrollView* scrollView() const { return m_scrollView; }
    kit::PageControl* pagecontrol() const { return m_pagecontrol; }
    kit::View* bottomView() const { return m_bottomView; }
    bool isTimerRunning() const;
    // The page views, in scroll order (with the two copies).
    QList<QWidget*> pages() const { return m_pages; }

    void scrollBanner();
    void doWithScrollView();
    void bannerClick();

    // Scroll reports.
    void scrollViewWillBeginDragging(kit::ScrollView*) override;
    void scrollViewDidEndDragging(kit::ScrollView*, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;
    void scrollViewDidEndScrollingAnimation(kit::ScrollView*) override;

    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    double interval() const { return m_inactiveTime >= 2 ? m_inactiveTime : 3; }
    void startTimer();
    void stopTimer();
    void clearPages();
    void layoutPageControl(int pages);

    QPointer<kit::ScrollView> m_scrollView;
    QPointer<kit::View> m_bottomView;
    QPointer<kit::PageControl> m_pagecontrol;
    QList<QWidget*> m_pages;
    QList<LoopImagePtr> m_bannerArr;
    std::shared_ptr<kit::Timer> m_bannerTimer;
    int m_inactiveTime = 0;
    int m_branchtag = 0;
    LoopImgViewDelegate* m_delegate = nullptr;
    kit::ObserverToken m_backgroundObserver;
    kit::ObserverToken m_activeObserver;
};

} // namespace home

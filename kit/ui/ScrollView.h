#pragma once
// A view that shows a part of a larger content area: content size and
// offset, animated scrolling on the kit clock, paging, bounces, indicators,
// zooming one view, and the delegate events screens react to. Subviews added
// with addSubview() go into the scrolled content.
//
// There is no touch screen here: the mouse wheel scrolls (Ctrl+wheel
// zooms), and tests drive drags, decelerations and pinches with the
// simulate* calls, which produce the same events as fingers would.

#include "View.h"

#include <memory>

namespace kit {

class ScrollView;
class RefreshControl;
class Timer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
    virtual QWidget* viewForZoomingInScrollView(ScrollView*) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    explicit ScrollView(const QRectF& frame, QWidget* parent = nullptr);
    ~ScrollView() override;

    // The scrolled content: subviews go here, in content coordinates.
    View* contentView() const { return m_content; }
    void addSubview(QWidget* view);
    void insertSubview(QWidget* view, int index);
    void insertSubviewBelow(QWidget* view, QWidget* sibling);
    void insertSubviewAbove(QWidget* view, QWidget* sibling);
    void bringSubviewToFront(QWidget* view);
    QList<QWidget*> subviews() const;

    QRectF bounds() const override;

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF& offset, bool animated = false);
    EdgeInsets contentInset() const { return m_inset; }
    void setContentInset(const EdgeInsets& inset);
    // Smallest and largest offsets the content rests at.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisible(const QRectF& rect, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool b) { m_alwaysBounceVertical = b; }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsV = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsH = shows; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool b) { m_scrollsToTop = b; }

    // Zooming the delegate's view-for-zooming.
    double zoomScale() const { return m_zoom; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double s) { m_minZoom = s; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double s) { m_maxZoom = s; }
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool b) { m_bouncesZoom = b; }
    bool isZooming() const { return m_zooming; }

    // State while a finger is down (tracking), moving the content (dragging)
    // or after letting go with speed (decelerating).
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isScrollAnimating() const { return m_animTimer != nullptr; }

    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }

    // Pull-to-refresh shown above the content (not owned by the caller
    // afterwards).
    void setRefreshControl(RefreshControl* control);
    RefreshControl* refreshControl() const { return m_refresh; }

    // --- simulated touches (tests) ---
    // A finger put down and moved by `fingerMove` (positive y pulls the
    // content down), then lifted with `velocity` (points per second, finger
    // direction). With speed, paging or the content pulled past its edge the
    // view decelerates on the kit clock afterwards.
    void simulateDrag(const QPointF& fingerMove, const QPointF& velocity = {});
    // The first half of a drag: the finger stays down (tracking, dragging).
    void simulateDragBegin(const QPointF& fingerMove);
    void simulateDragEnd(const QPointF& velocity = {});
    // The same in steps, for a real pointer: begin, move the finger (total
    // move since the start), end with the speed it had.
    bool beginDrag();
    void dragTo(const QPointF& fingerMove);
    void endDrag(const QPointF& velocity) { simulateDragEnd(velocity); }
    // Whether a drag along the axis would move the content.
    bool canScroll(Qt::Orientation orientation) const;
    // Two fingers spreading by `factor` around `center` (viewport points).
    void simulatePinch(double factor, const QPointF& center = QPointF(-1, -1));

    // How long decelerations and animated scrolls take.
    static constexpr double kAnimationDuration = 0.3;

protected:
    // Called after every offset change, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyOffset(const QPointF& offset, bool notify = true);
    QPointF clampOffset(const QPointF& offset) const;
    QPointF restingOffset(const QPointF& target, const QPointF& velocity) const;
    void animateTo(const QPointF& target, bool decelerating);
    void stopAnimation();
    void updateContentGeometry();
    void flashIndicators();
    void layoutRefreshControl();
    void applyZoom(double scale, const QPointF& anchor);

    View* m_content;
    View* m_vIndicator;
    View* m_hIndicator;
    QSizeF m_contentSize;
    QPointF m_offset;
    EdgeInsets m_inset;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_showsV = true;
    bool m_showsH = true;
    bool m_scrollEnabled = true;
    bool m_scrollsToTop = true;
    double m_zoom = 1.0;
    double m_minZoom = 1.0;
    double m_maxZoom = 1.0;
    bool m_bouncesZoom = true;
    bool m_zooming = false;
    QSizeF m_zoomBaseSize;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    QPointF m_dragStart;
    QPointF m_wheelTarget;
    std::shared_ptr<Timer> m_animTimer;
    std::uint64_t m_indicatorHide = 0;
    ScrollViewDelegate* m_delegate = nullptr;
    RefreshControl* m_refresh = nullptr;
};

} // namespace kit

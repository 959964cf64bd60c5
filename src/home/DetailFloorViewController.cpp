/*
 * Shows one floor plan that can be zoomed and panned. The views are built once at load; each
 * appearance then reads the "imageName" parameter, loads the file on a worker and hands the
 * picture back to showPicture, which fits it to the page's width. While zooming, the scroll view
 * calls back here to learn which view to scale and to have it centred again. A new visit clears
 * the old plan first, so a name that cannot be shown leaves an empty page.
 */
#include "DetailFloorViewController.h"

#include "ui/Theme.h"
#include "util/ImageUtils.h"
#include "util/StrUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ImageView.h"

namespace home {

namespace {
const QColor kFloorDetailBackground(235, 237, 240);
}

DetailFloorViewController::~DetailFloorViewController() {
    // The scroll view holds this controller as its delegate and may outlive it, so the link is cut
    // here. The pointer is null if the view went first.
    if (m_scrollView) m_scrollView->setDelegate(nullptr);
}

void DetailFloorViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(kFloorDetailBackground);
    initSubViews();
}

void DetailFloorViewController::initSubViews() {
    setTitle(QStringLiteral("院内导航"));
    // Has an empty frame until showPicture sizes it for a loaded plan.
    m_imageView = new kit::ImageView(QRectF());
    const QRectF bounds = view()->bounds();
    constexpr double top = ui::theme::kTopBarHeight;
    m_scrollView = new kit::ScrollView(QRectF(0, top, bounds.width(), bounds.height() - top));
    m_scrollView->setBackgroundColor(kit::rgb(233, 238, 219));
    m_scrollView->setDelegate(this);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setMinimumZoomScale(kMinimumZoom);
    m_scrollView->setMaximumZoomScale(kMaximumZoom);
    m_scrollView->addSubview(m_imageView);
    view()->addSubview(m_scrollView);
}

void DetailFloorViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Read again at each appearance, because the parameter may name another floor than last time.
    refreshViews();
}

void DetailFloorViewController::resetForNewVisit() {
    // Another floor may be asked for: the last plan and its zoom go.
    if (m_scrollView) m_scrollView->setZoomScale(kMinimumZoom);
    if (m_imageView) m_imageView->setImage({});
}

// Accepts "f3.jpg" but refuses "maps/f3.jpg", "..\f3.jpg" and also "f..3.jpg", since two dots in a
// row are rejected wherever they stand.
bool DetailFloorViewController::isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QStringLiteral(".."));
}

void DetailFloorViewController::refreshViews() {
    const QVariant parameter = parameters().value(QStringLiteral("imageName"));
    if (util::StrUtils::isEmpty(parameter)) return;
    const QString name = kit::stringValue(parameter);
    if (!isPlainFileName(name)) return;
    // The callback uses this, and the page may be left before the file is read, so it is wrapped
    // in the visit's guard before the worker gets it. The worker itself touches only the name and
    // the callback.
    auto show = visit().guard([this](const kit::Image& picture) { showPicture(picture); });
    kit::DispatchQueue::global().async([name, show]() mutable {
        const kit::Image picture = util::ImageUtils::noCachedImageNamed(name);
        kit::async([show, picture]() mutable { show(picture); });
    });
}

void DetailFloorViewController::showPicture(const kit::Image& picture) {
    if (!m_scrollView || !m_imageView) return;
    const QSizeF size = picture.size();
    const double viewWidth = view()->frame().width();
    // Nothing to lay out without a picture of some size.
    if (picture.isNull() || size.width() <= 0 || size.height() <= 0 || viewWidth <= 0) return;
    // The frame and content size below are worked out for scale 1, so a zoom left from the plan
    // shown before must be undone first.
    m_scrollView->setZoomScale(kMinimumZoom);
    // How many times wider the picture is than the page: 640 wide on a page of 320 gives 2, so a
    // height of 800 becomes 400 and the proportions are kept.
    const float r = float(size.width() / viewWidth);
    const double height = size.height() / r;
    const QRectF scroll = m_scrollView->frame();
    // Centred in the space below the scroll view's top: with a page 568 high, a top of 64 and a
    // plan 400 high, y is (568 - 64 - 400) / 2 = 52.
    m_imageView->setFrame(QRectF(scroll.x(), (view()->frame().height() - scroll.y() - height) / 2, viewWidth, height));
    m_imageView->setImage(picture);
    m_scrollView->setContentSize(m_imageView->frame().size());
}

QWidget* DetailFloorViewController::viewForZoomingInScrollView(kit::ScrollView*) { return m_imageView; }

void DetailFloorViewController::scrollViewDidZoom(kit::ScrollView* scrollView) {
    if (!m_imageView) return;
    const QSizeF bounds = scrollView->bounds().size();
    const QSizeF content = scrollView->contentSize();
    // Half of the free space on each axis, or 0 once the content fills it. In bounds of 320 x 504,
    // content of 320 x 400 gives dy = 52 and a centre of (160, 252); at double zoom, 640 x 800,
    // both offsets are 0 and the centre is (320, 400).
    const double dx = bounds.width() > content.width() ? (bounds.width() - content.width()) / 2 : 0;
    const double dy = bounds.height() > content.height() ? (bounds.height() - content.height()) / 2 : 0;
    m_imageView->setCenter(QPointF(content.width() / 2 + dx, content.height() / 2 + dy));
}

} // namespace home

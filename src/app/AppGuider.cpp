/*
 * Shows the swipeable first-launch pictures and closes them with a zooming fade.
 * decodeFirstPictureAhead() may start the first picture on a worker before a guide exists; the
 * constructor then collects it through a mutex-guarded slot, or decodes it on the spot. The
 * remaining pictures are decoded on workers after the first movement and placed by page number.
 * Closing replaces the live subviews with one rendered picture, which a timer scales and fades;
 * after one second the guide stores its flag and deletes itself, so a pointer to it must not be
 * used after that.
 */
#include "AppGuider.h"

#include "session/FlagManager.h"
#include "ui/Theme.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Window.h"

#include <QHash>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <mutex>
#include <optional>

namespace app {

AppGuider::AppGuider(const QRectF& frame) : kit::View(frame) {
    setObjectName(QStringLiteral("appGuider"));
    setBackgroundColor(Qt::white);
    // It fills the whole window with its white: what lies under it (the
    // home page) is not drawn while it is up. (A view with an opacity
    // effect, as while it closes, counts as see-through.)
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The order counts: the scroll view goes in first so that the page control, which adds itself,
    // lies above it. The button belongs to the scrolled content and moves with the last page.
    addSubview(scrollView());
    pageControl();
    m_scrollView->addSubview(btnEnterApp());
}

// A missing or null flag counts as due; only a stored false value keeps the guide away.
bool AppGuider::isDue() {
    const QVariant flag = session::FlagManager::diskFlagForKey(firstOpenFlagKey());
    return !flag.isValid() || kit::isNull(flag) || kit::boolValue(flag);
}

// The origin is dropped because the scroll view is placed in the guide's own coordinates.
QRectF AppGuider::windowBounds() const {
    if (kit::Window* key = kit::Window::keyWindow()) return QRectF(QPointF(0, 0), key->frame().size());
    return kit::Device::screenBounds();
}

QString AppGuider::deviceString(const QString& machine) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("iPhone1,1"), QStringLiteral("iPhone 1G")},
        {QStringLiteral("iPhone1,2"), QStringLiteral("iPhone 3G")},
        {QStringLiteral("iPhone2,1"), QStringLiteral("iPhone 3GS")},
        {QStringLiteral("iPhone3,1"), QStringLiteral("iPhone 4")},
        {QStringLiteral("iPhone4,1"), QStringLiteral("iPhone 4S")},
        {QStringLiteral("iPhone5,2"), QStringLiteral("iPhone 5")},
        {QStringLiteral("iPhone3,2"), QStringLiteral("Verizon iPhone 4")},
    };
    return names.value(machine, QStringLiteral("NO"));
}

QString AppGuider::deviceString() { return deviceString(kit::Device::machine()); }

QStringList AppGuider::guideImageNames() {
    const QString model = deviceString();
    // Just these two names get the "_4" set; every other model, including "NO", falls through to
    // the common one.
    if (model == QLatin1String("iPhone 4") || model == QLatin1String("Verizon iPhone 4"))
        return {QStringLiteral("app_guide_5_4.jpg"), QStringLiteral("app_guide_1_4.jpg"),
                QStringLiteral("app_guide_3_4.jpg"), QStringLiteral("app_guide_4_4.jpg")};
    return {QStringLiteral("app_guide_5.jpg"), QStringLiteral("app_guide_1.jpg"), QStringLiteral("app_guide_3.jpg"),
            QStringLiteral("app_guide_4.jpg")};
}

namespace {
// The pictures are made for a scale-2 screen and shown at half their pixel
// size; each is decoded (on a worker) with the pixels the screen really shows
// there, `pixelsPerPoint` (read on the main thread).
kit::Image guidePicture(const QString& name, double pixelsPerPoint) {
    return kit::Image::fromFile(name, 2.0, pixelsPerPoint);
}

const QString kButtonPicture = QStringLiteral("bigbtn_nomol.png");
const QString kButtonPressedPicture = QStringLiteral("bigbtn_press.png");

// The first picture on its way from decodeFirstPictureAhead().
struct Ahead {
    QString name;
    double pixelsPerPoint = 1;
    std::shared_future<kit::Image> picture;
};
std::mutex g_aheadMutex;
std::optional<Ahead> g_ahead;

const bool g_aheadRegistered = kit::registerStateReset(kit::StateLayer::Screens, "guide picture ahead", [] {
    // Declared before the lock, so the old entry is destroyed after the mutex is released.
    std::optional<Ahead> dropped;
    std::lock_guard lock(g_aheadMutex);
    dropped.swap(g_ahead);
});

// The first picture: the one decoded ahead when it is the same, else now.
kit::Image firstPicture(const QString& name, double pixelsPerPoint) {
    // The swap empties the slot, so a decoded picture serves one guide at most and a mismatched
    // one is dropped. get() runs after the lock is gone, because it waits if the worker has not
    // finished.
    std::optional<Ahead> ahead;
    {
        std::lock_guard lock(g_aheadMutex);
        ahead.swap(g_ahead);
    }
    if (ahead && ahead->name == name && ahead->pixelsPerPoint == pixelsPerPoint) return ahead->picture.get();
    return guidePicture(name, pixelsPerPoint);
}

// A picture goes behind everything already in the scroll view: the later
// ones arrive after "立即使用" was placed on the last page and must not cover it.
void placePicture(kit::ScrollView* scroll, int page, const kit::Image& picture) {
    const double pageWidth = scroll->frame().width();
    // The size is in points. On a 320-point page, a picture 300 wide for page 2 starts at (320 -
    // 300) / 2 + 2 * 320 = 650.
    const QSizeF points = picture.size();
    auto* view = new kit::ImageView(QRectF((pageWidth - points.width()) / 2 + page * pageWidth, 0,
                                           points.width(), points.height()));
    view->setImage(picture);
    scroll->insertSubview(view, 0);
}
} // namespace

void AppGuider::decodeFirstPictureAhead() {
    kit::Image::decodeAhead({kButtonPicture, kButtonPressedPicture});
    const QStringList names = guideImageNames();
    if (names.isEmpty()) return;
    (void)g_aheadRegistered;
    const double pixelsPerPoint = kit::Image::displayPixelsPerPoint();
    // Held by shared pointer because a packaged task can't be copied, while the pool's function
    // object must be. The future is stored before the job starts, so a guide built right away can
    // already wait on it.
    auto task = std::make_shared<std::packaged_task<kit::Image()>>(
        [name = names.first(), pixelsPerPoint] { return guidePicture(name, pixelsPerPoint); });
    {
        std::lock_guard lock(g_aheadMutex);
        g_ahead = Ahead{names.first(), pixelsPerPoint, task->get_future().share()};
    }
    QThreadPool::globalInstance()->start([task] { (*task)(); });
}

void AppGuider::loadLaterPictures() {
    // Both scroll callbacks lead here, and the flag lets only the first call start the jobs.
    if (m_laterPicturesAsked || !m_scrollView) return;
    m_laterPicturesAsked = true;
    const QStringList names = guideImageNames();
    QPointer<kit::ScrollView> scroll = m_scrollView;
    const double pixelsPerPoint = kit::Image::displayPixelsPerPoint();
    for (int i = 1; i < names.size(); ++i) {
        // The jobs may finish in any order, so each carries its page index. The guide may also be
        // gone by then: the worker only passes the pointer along, and it is tested in the
        // callback, just before the picture is placed.
        QThreadPool::globalInstance()->start([scroll, page = i, name = names[i], pixelsPerPoint] {
            const kit::Image picture = guidePicture(name, pixelsPerPoint);
            kit::async([scroll, page, picture] {
                if (scroll) placePicture(scroll, page, picture);
            });
        });
    }
}

kit::ScrollView* AppGuider::scrollView() {
    if (m_scrollView) return m_scrollView;
    const QRectF bounds = windowBounds();
    const QStringList names = guideImageNames();
    m_scrollView = new kit::ScrollView(bounds);
    m_scrollView->setObjectName(QStringLiteral("guideScrollView"));
    // One page width per picture: four pictures on a 320-point window make the content 1280 wide.
    m_scrollView->setContentSize(QSizeF(bounds.width() * names.size(), m_scrollView->frame().height()));
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setBounces(false);
    m_scrollView->setDelegate(this);
    // Pictures at half their pixel size, centred in their page, at the top.
    // Only the first page shows at first; the others are decoded when the
    // guide is first moved (loadLaterPictures).
    if (!names.isEmpty())
        placePicture(m_scrollView, 0, firstPicture(names.first(), kit::Image::displayPixelsPerPoint()));
    return m_scrollView;
}

kit::PageControl* AppGuider::pageControl() {
    if (m_pageControl) return m_pageControl;
    const double w = frame().width(), h = frame().height();
    m_pageControl = new kit::PageControl(this);
    m_pageControl->setObjectName(QStringLiteral("guidePageControl"));
    // In a 320 by 568 frame this is x 155, y 528.
    m_pageControl->setFrame(QRectF((w - 10) / 2, h - 40, 10, 10));
    m_pageControl->setNumberOfPages(int(guideImageNames().size()));
    m_pageControl->setPageIndicatorTintColor(ui::theme::grey());
    m_pageControl->setCurrentPageIndicatorTintColor(ui::theme::accent());
    addSubview(m_pageControl);
    return m_pageControl;
}

kit::Button* AppGuider::btnEnterApp() {
    if (m_btnEnterApp) return m_btnEnterApp;
    const double w = frame().width(), h = frame().height();
    const int pages = int(guideImageNames().size());
    // Coordinates are those of the scrolled content: with four pages of 320 by 568, x is 110 + 960
    // = 1070 and y is 468.
    m_btnEnterApp = new kit::Button(QRectF((w - 100) / 2 + w * (pages - 1), h - 100, 100, 40));
    m_btnEnterApp->setObjectName(QStringLiteral("btnEnterApp"));
    m_btnEnterApp->setTitle(QStringLiteral("立即使用"));
    m_btnEnterApp->setBackgroundImage(kit::Image::stretchableNamed(kButtonPicture));
    m_btnEnterApp->setBackgroundImage(kit::Image::stretchableNamed(kButtonPressedPicture),
                                      kit::ControlState::Highlighted);
    m_btnEnterApp->addAction(kit::ControlEvent::TouchUpInside, [this] { btnEnterAppClicked(); });
    return m_btnEnterApp;
}

int AppGuider::calculatePageNo(kit::ScrollView* scrollView) const {
    const int width = int(scrollView->frame().width());
    if (width == 0) return 0;
    // Whole-number division rounds down: at width 320 an offset of 319 is still page 0, and 320 is
    // page 1. The zero test above avoids dividing by zero.
    return int(scrollView->contentOffset().x()) / width;
}

void AppGuider::nextView(kit::ScrollView* scrollView) { pageControl()->setCurrentPage(calculatePageNo(scrollView)); }

void AppGuider::scrollViewDidEndDragging(kit::ScrollView* scrollView, bool willDecelerate) {
    // When the view keeps gliding, the page isn't settled yet; scrollViewDidEndDecelerating()
    // updates the control instead.
    if (!willDecelerate) nextView(scrollView);
}

void AppGuider::scrollViewDidEndDecelerating(kit::ScrollView* scrollView) { nextView(scrollView); }

void AppGuider::scrollViewDidScroll(kit::ScrollView* scrollView) {
    // Also catches movement that did not begin with a drag. Offset 0 is ignored, so a callback at
    // the resting position starts no decoding.
    if (scrollView->contentOffset().x() != 0) loadLaterPictures();
}

void AppGuider::scrollViewWillBeginDragging(kit::ScrollView*) { loadLaterPictures(); }

void AppGuider::btnEnterAppClicked() {
    if (m_closing) return;
    m_closing = true;
    constexpr double duration = 1.0;
    constexpr double stepsPerSecond = 60;
    // A view's transform scales only what the view itself paints, not its
    // subviews: the guide closes as one picture of itself.
    m_closingPicture = QImage(size() * 2, QImage::Format_ARGB32_Premultiplied);
    m_closingPicture.setDevicePixelRatio(2);
    m_closingPicture.fill(Qt::transparent);
    {
        QPainter p(&m_closingPicture);
        render(&p);
    }
    // Must follow render(), or the picture would lack the subviews. Left visible, they would stay
    // unscaled over the growing picture.
    for (QWidget* child : subviews()) child->hide();

    const QTransform remembered = transform();
    const double start = kit::Scheduler::instance().now();
    const kit::Lifetime::Token alive = lifetime().token();
    auto step = [this, alive, remembered, start](kit::Timer& timer) {
        // The step uses this, so the token is tested first, and a timer that outlives the guide
        // stops itself.
        if (!alive) {
            timer.invalidate();
            return;
        }
        // Progress comes from the clock and not from counting steps, so late ticks don't lengthen
        // the animation. Halfway, t = 0.5 gives eased 0.5, scale 1.2 and alpha 0.5.
        const double t = std::clamp((kit::Scheduler::instance().now() - start) / duration, 0.0, 1.0);
        const double eased = t * t * (3 - 2 * t);   // eases in and out
        const double scale = 1 + 0.4 * eased;
        setTransform(remembered * QTransform::fromScale(scale, scale));
        setAlpha(1 - eased);
    };
    m_closingSteps = kit::Timer::scheduled(1 / stepsPerSecond, true, step);
    kit::after(duration, lifetime().guard([this, remembered] {
        // The timer stops before the transform and alpha are put back, so no later step can
        // overwrite them.
        m_closingSteps->invalidate();
        setTransform(remembered);
        setAlpha(1);
        removeFromSuperview();
        // Stored only at the end, so if the application quits during the fade, isDue() still
        // answers as before.
        session::FlagManager::setDiskFlag(false, firstOpenFlagKey());
        // Has to stay last, since no member may be touched afterwards.
        delete this;
    }));
}

void AppGuider::drawRect(QPainter& painter, const QRectF& rect) {
    // The picture is null until a tap starts the closing; an open guide draws nothing here and
    // shows its subviews.
    if (!m_closingPicture.isNull()) painter.drawImage(rect, m_closingPicture);
}

} // namespace app

/*
 * Runs keyword searches around the hospital and shows the places found as pins on a map. A button
 * or an appearance leads to searchFrom, which hands the worker an option and a report callback.
 * The worker calls the search object, and the callback learns only whether the request was
 * accepted; the places come separately through nearbySearchDidFinish. The delegates of map and
 * search are set on appearing and removed on leaving. The worker uses the search object by raw
 * pointer, so it has to be destroyed first.
 */
#include "AroundCompanyViewController.h"

#include "NearbySearchWorker.h"

#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/services/MapView.h"
#include "kit/services/NearbySearch.h"
#include "kit/services/PinAnnotationView.h"
#include "kit/ui/Button.h"

namespace home {

namespace {
const QColor kBackground(235, 237, 240);
}

AroundCompanyViewController::AroundCompanyViewController() = default;

AroundCompanyViewController::~AroundCompanyViewController() {
    // The worker stops and joins its queue before the search object goes.
    m_worker.reset();
    if (m_search) m_search->setDelegate(nullptr);
}

QStringList AroundCompanyViewController::keywords() {
    return {QStringLiteral("药店"), QStringLiteral("银行"), QStringLiteral("酒店"), QStringLiteral("加油站")};
}

void AroundCompanyViewController::viewDidLoad() {
    HospitalMapViewController::viewDidLoad();
    view()->setBackgroundColor(kBackground);
    // One search at a time, in the order asked for.
    m_search = std::make_unique<kit::NearbySearch>();
    // The lambda holds a bare pointer, valid because the destructor resets the worker while
    // m_search still exists.
    kit::NearbySearch* search = m_search.get();
    m_worker = std::make_unique<NearbySearchWorker>(
        [search](const kit::NearbySearchOption& option) { return search->start(option); });
    initSubViews();
}

void AroundCompanyViewController::initSubViews() {
    setTitle(QStringLiteral("周边导航"));
    const QRectF area = contentArea();
    m_toolView = new kit::View(QRectF(0, area.bottom() - kBarHeight, area.width(), kBarHeight));
    m_toolView->setBackgroundColor(kit::rgb(82, 82, 82, 0.9));
    const QStringList words = keywords();
    // The buttons share the width equally: with four keywords on 320 each is 80 wide, and the
    // third starts at 160.
    const double width = area.width() / words.size();
    for (int i = 0; i < words.size(); ++i) {
        auto* button = new kit::Button(QRectF(i * width, 0, width, kBarHeight), m_toolView);
        button->setTitleFont(kit::boldSystemFont(17));
        button->setTitle(words.at(i));
        button->setTitleColor(Qt::white);
        button->setShowsTouchWhenHighlighted(true);
        button->setTag(i);
        button->addAction(kit::ControlEvent::TouchUpInside,
                          lifetime().guard([this, button] { selectSearchType(button); }));
    }
    // Comes before the map is made, since the map is centred on m_coordinate right after.
    readHospital();
    m_mapView = makeMapView();
    m_mapView->setCenterCoordinate(m_coordinate);
    // The scale bar above the keyword bar, which lies over the map's bottom.
    m_mapView->setScaleBarPosition(QPointF(10, m_mapView->frame().height() - kBarHeight - 12));
    view()->addSubview(m_mapView);
    // Over the map's bottom edge.
    view()->addSubview(m_toolView);
}

void AroundCompanyViewController::viewWillAppear(bool animated) {
    HospitalMapViewController::viewWillAppear(animated);
    if (!m_mapView) return;
    m_mapView->viewWillAppear();
    m_mapView->setDelegate(this);
    // Set before refrshRegion starts its search, so that the page is already listening when the
    // result comes.
    m_search->setDelegate(this);
    refrshRegion();
}

void AroundCompanyViewController::refrshRegion() {
    readHospital();
    if (!m_mapView) return;
    setRegion();
    // Each appearance starts with the pharmacies, whatever was chosen before.
    searchIopsWithkeyword(keywords().first());
}

void AroundCompanyViewController::viewDidAppear(bool animated) {
    HospitalMapViewController::viewDidAppear(animated);
    // With m_item already there, the map is neither centred again nor given a second hospital pin.
    if (m_item || !m_mapView) return;
    m_mapView->setCenterCoordinate(m_coordinate);
    addHospitalPin(QString());
}

void AroundCompanyViewController::viewWillDisappear(bool animated) {
    HospitalMapViewController::viewWillDisappear(animated);
    // Drops only the searches still in the queue; the one under way is ended by visitDidEnd.
    if (m_worker) m_worker->cancelWaiting();
    removeHospitalPin();
    if (!m_mapView) return;
    m_mapView->viewWillDisappear();
    m_mapView->setDelegate(nullptr);
    m_search->setDelegate(nullptr);
}

void AroundCompanyViewController::visitDidEnd() {
    // The search under way is of this visit too: it ends here, and its
    // report never shows over another screen.
    if (m_worker) m_worker->stop();
}

void AroundCompanyViewController::selectSearchType(kit::Button* sender) {
    if (!sender) return;
    // The button's title is itself the keyword, so a changed caption changes what is searched for.
    searchFrom(sender, sender->title(kit::ControlState::Normal));
}

void AroundCompanyViewController::searchIopsWithkeyword(const QString& keyword) { searchFrom(nullptr, keyword); }

void AroundCompanyViewController::searchFrom(kit::Button* sender, const QString& keyword) {
    if (!m_worker) return;
    ui::MixProgressHUD::show(QStringLiteral("正在搜索..."));
    kit::NearbySearchOption option;
    option.pageIndex = 0;
    option.centre = m_coordinate;   // as it stands now
    option.radius = kRadius;
    option.keyword = keyword;
    // Accepted means that the request was taken, not that places were found. The progress display
    // closes here, and the pins follow with the result.
    auto report = [this](bool accepted) {
        if (m_mapView) m_mapView->setNeedsRedraw();
        if (accepted) {
            ui::MixProgressHUD::dismiss();
            return;
        }
        // The visit guard covers the delay too: if the page is left within the 0.3 s, the message
        // does not appear over the next screen.
        kit::after(0.3, visit().guard([] { ui::MixProgressHUD::showError(QStringLiteral("地图搜索超时")); }));
    };
    // The tapped keyword takes no taps until its search reports; another
    // keyword waits behind it.
    if (sender) m_worker->search(option, busyUntilReply(sender, report));
    else m_worker->search(option, visit().guard(report));
}

void AroundCompanyViewController::nearbySearchDidFinish(kit::NearbySearch&, const kit::NearbySearchResult& result) {
    if (!m_mapView) return;
    QList<kit::PointAnnotationPtr> others;
    // The old places are collected first and removed in one go, with the hospital's pin m_item
    // spared. This happens before the error check, so a failed search leaves the hospital's pin
    // alone on the map instead of the places of the previous keyword.
    for (const kit::PointAnnotationPtr& a : m_mapView->annotations())
        if (a != m_item) others << a;
    m_mapView->removeAnnotations(others);
    if (result.error != kit::NearbySearchResult::NoError) return;
    for (const kit::NearbyPlace& place : result.places)
        m_mapView->addAnnotation(std::make_shared<kit::PointAnnotation>(place.coordinate, place.name));
}

kit::AnnotationView* AroundCompanyViewController::viewForAnnotation(kit::MapView& map,
                                                                    const kit::PointAnnotationPtr& annotation) {
    bool isNew = false;
    kit::PinAnnotationView* pin = pinFor(map, annotation, &isNew);
    // Only a newly made pin drops in; one that is used again appears in place.
    if (isNew) pin->setAnimatesDrop(true);
    // Here the hospital's colour goes by name.
    pin->setPinColor(annotation->title == hospitalName() ? kit::PinAnnotationView::Green
                                                         : kit::PinAnnotationView::Red);
    return pin;
}

} // namespace home

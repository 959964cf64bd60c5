/*
 * Runs two side-by-side pages, a body picture that can be tapped and flipped and a table of body
 * part names, which both end in gotoNextPage with the picked part. The stored sex flag is the
 * state they share: the icon, the pictures and the hit test read it afresh, so a change writes the
 * flag first and refreshes afterwards. The pictures are requested once for the screen, while the
 * part list loads on a push and is emptied for a new visit. Flips and fades finish in callbacks
 * bound to the visit, so visitDidEnd itself sets the state they would have reached.
 */
#include "IntelligentTriageViewController.h"

#include "BodyMapRegion.h"
#include "BodyPartTask.h"
#include "CustomPageControl.h"
#include "TriagePages.h"
#include "TriageValues.h"

#include "net/DataTools.h"
#include "session/FlagManager.h"
#include "ui/MixProgressHUD.h"
#include "util/ImageUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace triage {

namespace {

constexpr double kTop = 64;

// The buttons below take their images by the same literal names, so a renamed picture has to
// change in both places.
QStringList smallPictures() {
    return {QStringLiteral("icon_male.svg"),        QStringLiteral("icon_female.svg"),
            QStringLiteral("btn_sex_switch_bg.svg"), QStringLiteral("btn_sex_switch_press_bg.svg"),
            QStringLiteral("paging_icon.svg"),       QStringLiteral("paging_icon_press.svg"),
            QStringLiteral("bigbtn_nomol.png"),      QStringLiteral("bigbtn_press.png")};
}

double screenHeight() { return kit::Device::screenBounds().height(); }

// Anything but female gives the male icon; showFirstSexChoose therefore checks that the value is
// one of the two before it asks.
QString sexIcon(unsigned sex) {
    return sex == TriageSexFemale ? QStringLiteral("icon_female.svg") : QStringLiteral("icon_male.svg");
}

} // namespace

IntelligentTriageViewController::IntelligentTriageViewController() {
    // The small pictures are decoded on workers while the screen is built.
    kit::Image::decodeAhead(smallPictures());
}

IntelligentTriageViewController::~IntelligentTriageViewController() {
    // Views out of the hierarchy at the moment (the page view not on
    // screen, the buttons during a flip, the sex list once closed) are ours.
    for (QWidget* view : {static_cast<QWidget*>(m_bodyFrontView.data()), static_cast<QWidget*>(m_bodyBackView.data()),
                          static_cast<QWidget*>(m_btnSwitchSex.data()), static_cast<QWidget*>(m_btnTurn.data())})
        if (view && !view->parentWidget()) delete view;
    // Deleted with or without a parent: a destroyed QObject takes itself out of its parent, and
    // deleting a null pointer does nothing.
    delete m_singleSelectView.data();
}

// Nothing is cached here, so a caller sees a change as soon as setDiskFlag has stored it.
unsigned IntelligentTriageViewController::selectedSex() {
    return kit::unsignedIntValue(session::FlagManager::diskFlagForKey(selectedSexKey()));
}

// Builds every view of both pages up front. The body pictures come later, so the image views start
// with an empty frame that placePicture fills in.
void IntelligentTriageViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("智能分诊"));
    view()->setBackgroundColor(pages::pageColor());
    const double width = view()->frame().width();
    const double height = screenHeight();

    m_titleLabel = new kit::Label(QRectF(0, kTop, 320, 30), view());
    m_titleLabel->setBackgroundColor(pages::headingColor());
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setText(QStringLiteral("身体部分"));
    m_titleLabel->show();

    m_pageControl = new CustomPageControl(QRectF((width - 38) / 2, height - 20, 38, 4), view());
    m_pageControl->setNumberOfPages(2);
    m_pageControl->show();

    // The 124 points are the 94 above the scroll view (64 plus the 30 of the title) and 30 below
    // it, where the page control sits 20 points from the bottom edge.
    const double pageHeight = height - 124;   // 444 on a 568-point screen, 356 on a 480-point one
    m_scrollView = new kit::ScrollView(QRectF(0, 94, width, pageHeight), view());
    // Two page widths of content: with paging on, the offset comes to rest at 0 or at one width,
    // which is what turnPage tells apart.
    m_scrollView->setContentSize(QSizeF(width * 2, pageHeight));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(Qt::white);
    m_scrollView->setDelegate(this);
    m_scrollView->show();

    // Page 1: the front page view in the scroll view, the back one kept
    // aside until the first flip.
    const QRectF pageFrame(0, 0, width, pageHeight);
    for (bool front : {true, false}) {
        auto* page = new kit::View(pageFrame);
        page->setBackgroundColor(Qt::white);
        auto* imageView = new kit::ImageView(QRectF(), page);
        imageView->setBackgroundColor(pages::pageColor());
        imageView->setUserInteractionEnabled(true);
        imageView->show();
        // Both pages share this handler, and handleGesture tells them apart by the recognizer's
        // view. It is bound to the controller's lifetime rather than to a visit, because the views
        // outlast a single visit.
        auto* tap = new kit::TapGestureRecognizer(lifetime().guard([this](kit::GestureRecognizer& r) { handleGesture(r); }));
        tap->attachTo(page);
        (front ? m_bodyFrontView : m_bodyBackView) = page;
        (front ? m_frontImageView : m_backImageView) = imageView;
    }
    // The page goes in before the buttons so that they lie above it; turnBodyView keeps that order
    // by inserting at index 0.
    m_scrollView->addSubview(m_bodyFrontView);
    m_bodyFrontView->show();
    m_frontShown = true;

    // The frame is in the scroll view's content, so the button moves away with page 1. With a page
    // height of 444 it spans 404 to 429.
    m_btnTurn = new kit::Button(QRectF(230, pageHeight - 40, 75, 25));
    m_btnTurn->setTitle(QStringLiteral("查看背面"));
    m_btnTurn->setTitleFont(kit::boldSystemFont(15));
    m_btnTurn->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    m_btnTurn->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                                  kit::ControlState::Highlighted);
    m_btnTurn->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { turnBodyView(); }));
    m_scrollView->addSubview(m_btnTurn);
    m_btnTurn->show();

    m_btnSwitchSex = new kit::Button(QRectF(20, 20, 60, 26));
    m_btnSwitchSex->setObjectName(QStringLiteral("btnSwitchSex"));
    m_btnSwitchSex->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("btn_sex_switch_bg.svg")));
    m_btnSwitchSex->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("btn_sex_switch_press_bg.svg")),
                                       kit::ControlState::Highlighted);
    m_btnSwitchSex->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { btnSwitchSexClicked(); }));
    m_scrollView->addSubview(m_btnSwitchSex);
    m_btnSwitchSex->show();

    // Page 2: the body parts by name.
    m_tableView = pages::makeNameTable(QRectF(width + 10, 20, width - 20, pageHeight - 44), nullptr, this, this);
    m_scrollView->addSubview(m_tableView);
    m_tableView->show();

    // The body pictures are decoded on a worker, once for the screen.
    if (!m_picturesAsked) {
        // Set before the request goes out, so that a further run of this method cannot ask again
        // while the first load is still under way.
        m_picturesAsked = true;
        // All four pictures, two sexes by two sides, are fetched together, so neither a flip nor a
        // change of sex has to wait for another load.
        QStringList names;
        for (unsigned sex : {unsigned(TriageSexMale), unsigned(TriageSexFemale)})
            for (bool front : {true, false}) names << pages::bodyPictureName(sex, front, height);
        pages::loadPictures(names, lifetime().guard([this](const QHash<QString, kit::Image>& pictures) {
            m_pictures = pictures;
            applyPictures();
        }));
    }
}

// The sex is checked on every appearance, but the parts load only after a push; coming back from a
// later screen keeps the list already there.
void IntelligentTriageViewController::viewDidAppear(bool animated) {
    app::PMViewController::viewDidAppear(animated);
    showFirstSexChoose();
    if (isPush()) loadBodyParts();
}

// Does one of two things: with no sex stored it opens the list that asks for it, otherwise it
// brings the button's icon in line with the stored value. Callers that have just stored a sex use
// it for the icon.
void IntelligentTriageViewController::showFirstSexChoose() {
    const QVariant stored = session::FlagManager::diskFlagForKey(selectedSexKey());
    if (!net::isPresent(stored)) {
        if (!m_singleSelectView) {
            m_singleSelectView = new SingleSelectModalView({QStringLiteral("男"), QStringLiteral("女")});
            m_singleSelectView->setTitle(QStringLiteral("选择性别"));
            m_singleSelectView->delegate = this;
        }
        // The list is created once and reused; the check keeps a repeated appearance from showing
        // it a second time.
        if (!m_singleSelectView->isShowing()) m_singleSelectView->show();
        return;
    }
    const unsigned sex = selectedSex();
    if ((sex == TriageSexMale || sex == TriageSexFemale) && m_btnSwitchSex)
        m_btnSwitchSex->setImage(kit::Image::named(sexIcon(sex)));
}

// The index follows the order of the titles given in showFirstSexChoose, male first. The flag must
// be stored before the two calls at the end, since both read it; otherwise the list would be asked
// for again.
void IntelligentTriageViewController::singleSelectModalViewDidSelectIndex(SingleSelectModalView* list, int index) {
    session::FlagManager::setDiskFlag(int(index == 0 ? TriageSexMale : TriageSexFemale), selectedSexKey());
    list->dimiss();
    showFirstSexChoose();
    changeImageSex();
}

void IntelligentTriageViewController::btnSwitchSexClicked() {
    // Male becomes female and any other value becomes male, so 1 gives 2, while 2 and an unset 0
    // give 1.
    session::FlagManager::setDiskFlag(int(selectedSex() == TriageSexMale ? TriageSexFemale : TriageSexMale), selectedSexKey());
    showFirstSexChoose();
    changeImageSex();
}

void IntelligentTriageViewController::loadBodyParts() {
    if (!m_bodyPartTask) m_bodyPartTask = std::make_unique<BodyPartTask>();
    ui::MixProgressHUD::show(QString());
    // The callback is bound to the visit, so a late reply does not fill the list of another visit.
    m_bodyPartTask->startTaskWithParams({}, visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (net::TaskBase::codeAndFlagZero(result)) {
            // A success without a list changes nothing.
            if (kit::isList(data)) {
                // The whole list is replaced and the table reloaded at once, because numberOfRows
                // and cellForRow read this list directly.
                m_bodyPartAry = net::DataTools::models<BodyPart>(data);
                if (m_tableView) m_tableView->reloadData();
            }
            return;
        }
        const QString message = pages::failureMessage(result);
        // The error follows 0.3 s after the progress display is dismissed, bound to the visit as
        // well. The message is captured by value because this function has returned by then.
        if (!message.isEmpty()) kit::after(0.3, visit().guard([message] { ui::MixProgressHUD::showError(message); }));
    }));
}

kit::View* IntelligentTriageViewController::shownBodyView() const {
    return m_frontShown ? m_bodyFrontView.data() : m_bodyBackView.data();
}

void IntelligentTriageViewController::placePicture(kit::ImageView* imageView, const kit::Image& picture) {
    if (!imageView) return;
    imageView->setImage(picture);
    const QSizeF page = imageView->parentWidget() ? static_cast<kit::View*>(imageView->parentWidget())->frame().size()
                                                  : m_scrollView->frame().size();
    QSizeF size = picture.size();
    // A page taller than the picture shows it as it is; otherwise it is
    // scaled down so that 88 points of the page's height would be spare.
    if (!(page.height() > size.height())) {
        // The factor depends on the page alone. On a 320 by 444 page it is 444 / 532, about 0.835,
        // so a 320 by 444 picture becomes about 267 by 371 and is placed at about (26.5, 36.7).
        const double f = page.height() / (page.height() + 88);
        size = QSizeF(size.width() * f, size.height() * f);
    }
    imageView->setFrame(QRectF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2, size.width(),
                               size.height()));
}

// Does nothing until the pictures have arrived. It fills both sides, not just the one on screen,
// so that a flip shows the right sex. The names must be built from the same screen height as in
// viewDidLoad, or the lookup finds no picture.
void IntelligentTriageViewController::applyPictures() {
    if (m_pictures.isEmpty()) return;
    const unsigned sex = selectedSex() == TriageSexFemale ? TriageSexFemale : TriageSexMale;
    placePicture(m_frontImageView, m_pictures.value(pages::bodyPictureName(sex, true, screenHeight())));
    placePicture(m_backImageView, m_pictures.value(pages::bodyPictureName(sex, false, screenHeight())));
}

// Fades the shown page out, swaps the pictures while it is invisible and fades it in again, 0.5 s
// each way. The completion holds the page by QPointer, as the view may be gone by then.
void IntelligentTriageViewController::changeImageSex() {
    kit::View* page = shownBodyView();
    if (!page) return;
    kit::View::animate(0.5, [page] { page->setAlpha(0); },
                       visit().guard([this, page = QPointer<kit::View>(page)](bool) {
                           applyPictures();
                           if (page) kit::View::animate(0.5, [page] { if (page) page->setAlpha(1); });
                       }));
}

// m_flipping blocks a second flip until putButtonsBack clears it. The buttons leave the scroll
// view for the time of the flip, and the page turned away is left without a parent, which is why
// the destructor looks after such views.
void IntelligentTriageViewController::turnBodyView() {
    if (m_flipping || !m_scrollView) return;
    m_flipping = true;
    m_btnTurn->removeFromSuperview();
    m_btnSwitchSex->removeFromSuperview();
    kit::View* from = shownBodyView();
    kit::View* to = m_frontShown ? m_bodyBackView.data() : m_bodyFrontView.data();
    // The page on screen turns over into the other one (a flip from the
    // right, 0.75 s).
    kit::View::animate(0.75, [this, from, to] {
        from->removeFromSuperview();
        // Index 0 puts the page beneath whatever else the scroll view holds.
        m_scrollView->insertSubview(to, 0);
        to->setFrame(QRectF(QPointF(0, 0), m_scrollView->frame().size()));
        to->show();
        m_frontShown = !m_frontShown;
    }, visit().guard([this](bool) { putButtonsBack(); }));
}

// Reached from the end of the flip or from visitDidEnd, whichever comes first; the cleared flag
// turns a second call into a no-op.
void IntelligentTriageViewController::putButtonsBack() {
    if (!m_flipping || !m_scrollView) return;
    m_flipping = false;
    m_btnTurn->setAlpha(0);
    m_scrollView->addSubview(m_btnTurn);
    m_btnTurn->show();
    m_scrollView->addSubview(m_btnSwitchSex);
    m_btnSwitchSex->show();
    // The title names the side a tap would bring up, so it relies on m_frontShown having been
    // switched already during the flip.
    m_btnTurn->setTitle(m_frontShown ? QStringLiteral("查看背面") : QStringLiteral("查看正面"));
    kit::View::animate(0.3, [btn = m_btnTurn] { if (btn) btn->setAlpha(1); });
}

void IntelligentTriageViewController::resetForNewVisit() {
    // The parts load again for the new visit; until they come (or when they
    // fail) the map picks nothing. The stored sex, the side shown and the
    // page shown stay on purpose.
    m_bodyPartAry.clear();
    if (m_tableView) m_tableView->reloadData();
}

void IntelligentTriageViewController::visitDidEnd() {
    // A fade or flip cut short by leaving ends in its final state; the side
    // and page shown stay for the next visit.
    if (m_flipping) putButtonsBack();
    // Has to follow putButtonsBack, which sets this alpha to 0 and leaves the rest to an
    // animation.
    if (m_btnTurn) m_btnTurn->setAlpha(1);
    // A fade stopped before its halfway point has not swapped the pictures yet, so they are set
    // here from the stored sex.
    applyPictures();
    for (kit::View* page : {m_bodyFrontView.data(), m_bodyBackView.data()})
        if (page) page->setAlpha(1);
    // The sex list belongs to the visit that showed it.
    if (m_singleSelectView && m_singleSelectView->isShowing()) m_singleSelectView->dimiss();
}

// A drag that stops without gliding ends here, one that glides ends in
// scrollViewDidEndDecelerating. This object is the name table's delegate too, so both compare the
// sender to keep list scrolling from changing the page.
void IntelligentTriageViewController::scrollViewDidEndDragging(kit::ScrollView* scrollView, bool willDecelerate) {
    if (scrollView == m_scrollView && !willDecelerate) turnPage();
}

void IntelligentTriageViewController::scrollViewDidEndDecelerating(kit::ScrollView* scrollView) {
    if (scrollView == m_scrollView) turnPage();
}

void IntelligentTriageViewController::turnPage() {
    // At a width of 320 the resting offsets are 0, the picture page, and 320, the list.
    const bool first = m_scrollView->contentOffset().x() < m_scrollView->frame().width();
    m_pageControl->setCurrentPage(first ? 0 : 1);
    m_titleLabel->setText(first ? QStringLiteral("身体部位") : QStringLiteral("列表"));
}

void IntelligentTriageViewController::handleGesture(kit::GestureRecognizer& recognizer) {
    kit::View* page = qobject_cast<kit::View*>(recognizer.view());
    if (!page) return;
    const bool front = page == m_bodyFrontView;
    // The point is taken in the page view's coordinates, not the image view's, and the regions are
    // scaled by screen height. The stored sex and the side choose which body is searched; an empty
    // id means no region was hit.
    const QString partId = BodyMapRegion::locate(recognizer.locationInView(page), selectedSex(), front,
                                                 BodyMapRegion::scaleForScreenHeight(screenHeight()));
    if (partId.isEmpty()) return;
    if (const BodyPartPtr part = bodyPartWithID(partId)) gotoNextPage(part);
}

// Ids are compared as text, and the loop runs on after a match so that a later duplicate wins. An
// empty list gives null, which makes a tap on the map do nothing.
BodyPartPtr IntelligentTriageViewController::bodyPartWithID(const QString& partId) const {
    BodyPartPtr found;
    for (const BodyPartPtr& part : m_bodyPartAry)
        if (kit::stringValue(part->ID) == partId) found = part;
    return found;
}

kit::TableViewCell* IntelligentTriageViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = table->dequeueReusableCell(pages::nameCellIdentifier());
    // value() gives a null part for a row outside the list, which then shows as an empty cell.
    const BodyPartPtr part = m_bodyPartAry.value(ip.row);
    cell->textLabel()->setText(part ? kit::stringValue(part->name) : QString());
    return cell;
}

void IntelligentTriageViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    if (const BodyPartPtr part = m_bodyPartAry.value(ip.row)) gotoNextPage(part);
}

// Map taps and list rows both end here. The sex travels as the raw stored flag, under the same key
// it has on disk.
void IntelligentTriageViewController::gotoNextPage(const BodyPartPtr& part) {
    if (!part) return;
    QVariantMap params{{QStringLiteral("bodyPart"), kit::wrap(part)}};
    params.insert(selectedSexKey(), session::FlagManager::diskFlagForKey(selectedSexKey()));
    gotoPage(QStringLiteral("S10003"), params);
}

} // namespace triage

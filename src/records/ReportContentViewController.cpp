/*
 * Shows one report either as a strip of page pictures or as a table of results under a patient
 * panel, depending on the reply. viewDidLoad builds both sets of views hidden. Each viewWillAppear
 * reads the parameters and starts a chain: hospital id, picture request, then loadPicData, or a
 * text request and loadTextData when no address comes back. While the strip scrolls, showPagesNear
 * decides which entries of m_pages hold a picture. m_generation rises when a visit starts and
 * ends, so that late pictures from an earlier visit are ignored.
 */
#include "ReportContentViewController.h"

#include "RecordPages.h"
#include "ReportTasks.h"

#include "home/Hospital.h"
#include "home/HospitalTask.h"
#include "net/ClientHooks.h"
#include "net/VantoroHttpClient.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextMeasurer.h"

#include <algorithm>

namespace records {

namespace {

QColor darkGray() { return kit::rgb(85, 85, 85); }
QColor panelColour() { return kit::rgb(163, 189, 217); }
// The patient panel: name, sex and age; the doctor; the diagnosis (one line
// until opened); the open button. Each line is 15 points high, 25 apart.
constexpr double kPanelHeight = 100;
// The indicator's strip lies over the bottom of the picture area, not below it.
constexpr double kIndicatorHeight = 30;

// An empty string is 0 wide without being measured. The limit of 10000 is far wider than a screen,
// so the result is the text's own width; setReportContent adds these widths up to place values and
// markers.
double textWidth(const QString& text, const QFont& font) {
    if (text.isEmpty()) return 0;
    return kit::TextMeasurer::shared().boundingSize(text, font, 10000, 0, kit::LineBreakMode::Clip).width();
}

kit::Label* panelLabel(const QRectF& frame, QWidget* parent) {
    auto* label = new kit::Label(frame, parent);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(kit::systemFont(15));
    label->setTextColor(darkGray());
    return label;
}

} // namespace

// ---- a group of result rows ----

ReportContentCell::ReportContentCell(const QString& reuseIdentifier)
    : kit::TableViewCell(Style::Default, reuseIdentifier) {}

// A null group counts as one without results and gives 35; three results give 35 + 20 * 3 = 95.
// The offsets in setReportContent follow the same sums, so the two must change together.
double ReportContentCell::heightFor(const ReportTextItemsPtr& group) {
    const qsizetype n = group ? group->columnList().size() : 0;
    return 35 + 20.0 * double(n);
}

// Fills a new or a reused cell. Views are made on demand and kept in m_items. The cell's frame
// must be set before the first call, because the heading label takes its width from it only once.
void ReportContentCell::setReportContent(const ReportTextItemsPtr& group) {
    const double width = frame().width();
    if (!m_name) {
        m_name = new kit::Label(QRectF(10, 5, width - 20, 25));
        m_name->setBackgroundColor(Qt::transparent);
        m_name->setFont(kit::systemFont(17));
        m_name->setTextColor(ui::theme::accent());
        contentView()->addSubview(m_name);
    }
    m_name->setText(group ? kit::stringValue(group->title) : QString());
    const QList<ColumnPtr> columns = group ? group->columnList() : QList<ColumnPtr>();
    const size_t n = size_t(columns.size());
    const QFont font = kit::systemFont(15);
    // Runs to the longer of the new group and the entries at hand. A cell that showed five results
    // and now gets two fills entries 0 and 1 and blanks 2 to 4; stopping at n would leave old
    // results on screen.
    for (size_t k = 0; k < std::max(n, m_items.size()); ++k) {
        if (k >= m_items.size()) {
            Entry entry;
            entry.label = new kit::Label;
            entry.value = new kit::Label;
            for (kit::Label* label : {entry.label.data(), entry.value.data()}) {
                label->setBackgroundColor(Qt::transparent);
                label->setFont(font);
                label->setTextColor(darkGray());
                contentView()->addSubview(label);
            }
            entry.arrows = new kit::ImageView;
            entry.keys = new kit::ImageView;
            entry.keys->setContentMode(kit::ContentMode::AspectFit);
            contentView()->addSubview(entry.arrows);
            contentView()->addSubview(entry.keys);
            m_items.push_back(entry);
        }
        // Taken only after the push_back above, since growing the vector can move its entries and
        // invalidate earlier references.
        Entry& entry = m_items[k];
        if (k >= n) {
            entry.label->setText(QString());
            entry.value->setText(QString());
            entry.arrows->setImage(kit::Image());
            entry.keys->setImage(kit::Image());
            continue;
        }
        const ColumnPtr& column = columns.at(qsizetype(k));
        // Result 0 starts at 30, where the heading ends (5 + 25); result 2 starts at 30 + 40 = 70.
        const double y = 30 + 20.0 * double(k);
        const QString name = kit::stringValue(column->name);
        const QString value = kit::stringValue(column->value);
        entry.label->setFrame(QRectF(10, y, textWidth(name, font), 20));
        entry.label->setText(name);
        const double valueX = 10 + textWidth(name, font);
        entry.value->setFrame(QRectF(valueX, y, textWidth(value, font), 20));
        entry.value->setText(value);
        const double right = valueX + textWidth(value, font);
        // Each token marks its own kind: an arrow (above or below the range)
        // beside the value, a key (positive or negative) after the arrow's
        // place; a column with both shows both.
        QString arrow, key;
        for (const QString& token : kit::stringValue(column->extStr).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Tokens without a known marker are skipped. If two of the same kind occur, the later
            // one wins, because each kind has a single image view.
            const ReportResultMarker* marker = ReportResultMarker::find(token.trimmed());
            if (!marker) continue;
            // The prefix alone tells the kinds apart: a known token that does not begin with
            // "arrows" is shown as a key.
            if (marker->token.startsWith(QLatin1String("arrows"))) arrow = marker->image;
            else key = marker->image;
        }
        // For a value ending at x = 100 the arrow starts at 102 and the key at 120, whether or not
        // there is an arrow. Setting an empty image removes what a reused cell showed before.
        entry.arrows->setFrame(QRectF(right + 2, y, arrow.isEmpty() ? 16 : 12, 16));
        entry.arrows->setImage(arrow.isEmpty() ? kit::Image() : kit::Image::named(arrow));
        entry.keys->setFrame(QRectF(right + 20, y, 12, 20));
        entry.keys->setImage(key.isEmpty() ? kit::Image() : kit::Image::named(key));
    }
    QRectF f = frame();
    // Matches what heightForRow reports for the same group, so cell and row agree in height.
    f.setHeight(heightFor(group));
    setFrame(f);
}

// ---- the screen ----

ReportContentViewController::ReportContentViewController() = default;

// Defined here because the header only forward-declares ReportTask and ReportJianchaTask, and a
// unique_ptr needs the complete type to delete its object.
ReportContentViewController::~ReportContentViewController() = default;

void ReportContentViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(pageBackground());
    buildTextView();
    const double top = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    m_picScrollView = new kit::ScrollView(QRectF(0, top, size.width(), size.height() - top), view());
    m_picScrollView->setPagingEnabled(true);
    m_picScrollView->setBounces(false);
    m_picScrollView->setShowsHorizontalScrollIndicator(false);
    m_picScrollView->setShowsVerticalScrollIndicator(false);
    // The same delegate also serves every page's own scroll view, so the delegate methods compare
    // the pointer they are given with this one.
    m_picScrollView->setDelegate(this);
    m_picScrollView->setHidden(true);
    const QRectF area = m_picScrollView->frame();
    m_pageControl = new kit::PageControl(view());
    m_pageControl->setFrame(QRectF(0, area.bottom() - kIndicatorHeight, area.width(), kIndicatorHeight));
    m_pageControl->setCurrentPageIndicatorTintColor(ui::theme::accent());
    m_pageControl->setPageIndicatorTintColor(ui::theme::grey());
    m_pageControl->setHidesForSinglePage(true);
    // The indicator only reports the page; loadPicData and scrollViewDidScroll set it.
    m_pageControl->setUserInteractionEnabled(false);
    m_pageControl->setHidden(true);
    // Pictures at the width a page shows them, with room for zooming.
    const int pixelWidth = int(area.width() * kit::Image::displayPixelsPerPoint() * 2);
    // For an area 320 points wide at 2 pixels per point, the width passed is 320 * 2 * 2 = 1280.
    m_loader = std::make_unique<ReportPictureLoader>(pixelWidth);
    // The back-end serves a report's pages to its holder's session only.
    m_loader->setSession(net::VantoroHttpClient::configuredBaseUrl(), [] { return net::ClientHooks::authToken(); });
}

// The table begins where the closed panel ends, which is why both frames use kPanelHeight. Opening
// the panel later changes the panel's frame only.
void ReportContentViewController::buildTextView() {
    const double top = ui::theme::kTopBarHeight;
    const double width = view()->frame().width();
    const QSizeF size = view()->frame().size();
    m_reportContentTable = new kit::TableView(QRectF(0, top + kPanelHeight, width, size.height() - top - kPanelHeight),
                                              kit::TableView::Style::Plain, view());
    m_reportContentTable->setBackgroundColor(Qt::transparent);
    // A starting value, like the 100 in the cell's frame below: heightForRow gives the real height
    // of each row.
    m_reportContentTable->setRowHeight(100);
    m_reportContentTable->setSeparatorStyle(kit::TableView::SeparatorStyle::SingleLine);
    m_reportContentTable->setShowsVerticalScrollIndicator(false);
    m_reportContentTable->setDataSource(this);
    m_reportContentTable->setDelegate(this);
    // The width is captured by value because the factory can run after this function has returned.
    // It must set the frame, since setReportContent lays the cell out from it.
    m_reportContentTable->registerCell(contentCellIdentifier(), [width] {
        auto* cell = new ReportContentCell(contentCellIdentifier());
        cell->setFrame(QRectF(0, 0, width, 100));
        auto* background = new kit::View;
        background->setBackgroundColor(Qt::white);
        cell->setBackgroundView(background);
        return cell;
    });
    m_reportContentTable->setHidden(true);

    m_bgView = new kit::View(QRectF(0, top, width, kPanelHeight), view());
    m_bgView->setBackgroundColor(panelColour());
    m_nameLabel = panelLabel(QRectF(20, 10, 125, 15), m_bgView);
    m_gender = panelLabel(QRectF(145, 10, 80, 15), m_bgView);
    m_age = panelLabel(QRectF(225, 10, width - 215, 15), m_bgView);
    // The doctor has a line of their own: on the diagnosis's line a long
    // diagnosis would run under the doctor's name.
    m_doctor = panelLabel(QRectF(20, 35, width - 20, 15), m_bgView);
    m_diagnosis = panelLabel(QRectF(20, 60, width - 20, 15), m_bgView);
    // The places of the date and the report name are provisional. resetLocation moves both, as
    // they depend on the height of the diagnosis.
    m_date = panelLabel(QRectF(20, 85, width - 20, 15), m_bgView);
    m_date->setHidden(true);
    m_reportName = panelLabel(QRectF(20, 110, width - 20, 15), m_bgView);
    m_reportName->setHidden(true);
    m_arrowButton = new kit::Button(QRectF(20, 80, width - 20, 15), m_bgView);
    m_arrowButton->setObjectName(QStringLiteral("reportPanelArrow"));
    m_arrowButton->setImage(kit::Image::named(QStringLiteral("open_normal.svg")));
    m_arrowButton->setImage(kit::Image::named(QStringLiteral("open_press.svg")), kit::ControlState::Highlighted);
    m_arrowButton->setHidden(true);
    m_arrowButton->addAction(kit::ControlEvent::TouchUpInside, [this] { showOrHiddenHeader(); });
    m_bgView->setHidden(true);
}

// The views are built once and may still show the previous report, so both presentations are
// hidden until a new reply picks one. The pointers are not tested, so viewDidLoad must have run.
void ReportContentViewController::hideEverything() {
    m_picScrollView->setHidden(true);
    m_pageControl->setHidden(true);
    m_bgView->setHidden(true);
    m_reportContentTable->setHidden(true);
}

void ReportContentViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Raised before any request starts: makePage copies the number, and a picture that comes back
    // with an older one is not placed.
    ++m_generation;
    // May come out null. The title is then empty and requestPictures stops with the failure text.
    m_items = kit::unwrap<ReportListItems>(parameters().value(QStringLiteral("items")));
    setTitle(m_items ? m_items->reportName : QString());
    hideEverything();
    // Any non-empty value makes isCheckup true, which sends the picture and text requests through
    // m_jianchaTask. It has to be read before the load below starts.
    m_subType = kit::stringValue(parameters().value(QStringLiteral("reportSubType")));
    loadHospitalThenPictures();
}

// Raising the number here too covers the time between two visits, when a picture may still arrive
// although its page is gone.
void ReportContentViewController::visitDidEnd() {
    // The pictures of a report nobody looks at any more.
    ++m_generation;
    clearPages();
}

void ReportContentViewController::loadHospitalThenPictures() {
    const home::HospitalPtr hospital = home::Hospital::shareInstance();
    // With the record already loaded, the picture request follows at once.
    if (!hospital->needReload()) {
        m_hospitalId = hospital->hospitalId;
        requestPictures();
        return;
    }
    ui::MixProgressHUD::show(QString());
    auto task = std::make_shared<home::HospitalTask>();
    // The callback holds a copy of task, so the object outlives this function for as long as the
    // callback is kept.
    task->hospitalTaskWithParams({}, visit().guard([this, task](const net::ResultPtr& result, const QVariant& data) {
        // toMap on anything but a map would give an empty one and so no id, hence such a reply
        // counts as a failure. The result's own message is preferred, with the fixed text used
        // when it is empty.
        if (!net::TaskBase::codeAndFlagZero(result) || !kit::isMap(data)) {
            ui::MixProgressHUD::dismiss();
            const QString message = messageOf(result);
            ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("获取医院id失败") : message);
            return;
        }
        const home::HospitalPtr shared = home::Hospital::shareInstance();
        // The reply goes into the shared record first, and the id is then read from there, just as
        // on the path without a request.
        shared->setDic(data.toMap());
        m_hospitalId = shared->hospitalId;
        requestPictures();
    }));
}

void ReportContentViewController::requestPictures() {
    if (!m_items || !net::isPresent(m_items->reportId)) {
        ui::MixProgressHUD::showError(QStringLiteral("请求失败"));
        return;
    }
    // Only check-up requests send the hospital's id, so a lab report goes ahead without one.
    if (isCheckup() && m_hospitalId.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("获取医院id失败"));
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在加载..."));
    // One callback serves both kinds of request. It is moved into whichever branch below runs, and
    // must not be used after that.
    auto done = visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (net::TaskBase::codeAndFlagZero(result)) {
            const ReportPicPtr pictures = kit::unwrap<ReportPic>(data);
            if (!pictures) return;
            // A report without pages is a text report.
            if (pictures->addresses().isEmpty()) {
                if (isCheckup()) startJianchaTextTask();
                else startTextTask();
                return;
            }
            loadPicData(pictures);
            return;
        }
        const QString message = messageOf(result);
        ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("请求失败") : message);
    });
    if (isCheckup()) {
        // Made at first use and then kept; startJianchaTextTask shares the object.
        if (!m_jianchaTask) m_jianchaTask = std::make_unique<ReportJianchaTask>();
        m_jianchaTask->picTaskWithParms(
            {{QStringLiteral("reportId"), m_items->reportId}, {QStringLiteral("hospitalId"), m_hospitalId}},
            std::move(done));
    } else {
        if (!m_reportTask) m_reportTask = std::make_unique<ReportTask>();
        m_reportTask->reportPicTaskWithParms({{QStringLiteral("reportId"), m_items->reportId}}, std::move(done));
    }
}

// ---- pictures ----

void ReportContentViewController::loadPicData(const ReportPicPtr& pictures) {
    // Starting from an empty list means that the resize below gives every page fresh members: no
    // views, no ticket, not failed.
    clearPages();
    m_picScrollView->setHidden(false);
    m_pageControl->setHidden(false);
    const QStringList addresses = pictures->addresses();
    const QSizeF area = m_picScrollView->frame().size();
    m_pages.resize(size_t(addresses.size()));
    for (qsizetype i = 0; i < addresses.size(); ++i) m_pages[size_t(i)].address = addresses.at(i);
    m_pageControl->setNumberOfPages(int(addresses.size()));
    m_pageControl->setCurrentPage(0);
    // Three addresses at a width of 320 make a strip 960 wide, with page i starting at i * 320.
    // makePage places its scroll views by the same rule.
    m_picScrollView->setContentSize(QSizeF(area.width() * double(addresses.size()), area.height()));
    // Every report starts at its first page.
    m_picScrollView->setContentOffset(QPointF(0, 0));
    m_currentPage = 0;
    // Must be called directly: scrollViewDidScroll returns early while the page number is
    // unchanged, and it is already 0 here.
    showPagesNear(0);
}

// deleteLater keeps the scroll views alive until control is back in the event loop, so a call
// still running inside one can finish. m_loader is tested because it exists only once viewDidLoad
// has run.
void ReportContentViewController::clearPages() {
    for (Page& page : m_pages) {
        page.ticket.reset();
        if (page.scroll) page.scroll->deleteLater();
    }
    m_pages.clear();
    if (m_loader) m_loader->cancelAll();
    m_currentPage = 0;
}

// At index 5 of a long report this makes pages 4, 5 and 6 and releases the others. Going through
// the whole list also handles a jump over several pages.
void ReportContentViewController::showPagesNear(int index) {
    for (int i = 0; i < int(m_pages.size()); ++i) {
        if (std::abs(i - index) <= 1) makePage(i);
        else releasePage(i);
    }
}

void ReportContentViewController::makePage(int index) {
    Page& page = m_pages[size_t(index)];
    // The page is already loading or already shows its picture. A failed page has neither, so it
    // is tried again whenever showPagesNear reaches it.
    if (page.ticket || (page.image && !page.image->image().isNull())) return;
    const QSizeF area = m_picScrollView->frame().size();
    // The views are made once per page and survive releasePage; a page that is returned to needs
    // only its picture again.
    if (!page.scroll) {
        page.scroll = new kit::ScrollView(QRectF(double(index) * area.width(), 0, area.width(), area.height()));
        page.scroll->setContentSize(area);
        page.scroll->setMinimumZoomScale(1);
        page.scroll->setMaximumZoomScale(3);
        page.scroll->setZoomScale(1);
        page.scroll->setBouncesZoom(false);
        page.scroll->setShowsHorizontalScrollIndicator(false);
        page.scroll->setShowsVerticalScrollIndicator(false);
        page.scroll->setDelegate(this);
        m_picScrollView->addSubview(page.scroll);
        page.image = new kit::ImageView;
        page.image->setHidden(true);
        page.scroll->addSubview(page.image);
    }
    page.failed = false;
    const int generation = m_generation;
    page.ticket = m_loader->load(page.address, visit().guard([this, index, generation](const QImage& picture) {
        // m_pages may have been cleared or refilled for another visit since the load began. The
        // generation is compared first, then the index is checked against the present list.
        if (generation != m_generation || index >= int(m_pages.size())) return;
        // Cleared before the picture is placed, so that a failed page does not look as if it were
        // still loading.
        m_pages[size_t(index)].ticket.reset();
        placePicture(index, picture);
    }));
}

void ReportContentViewController::placePicture(int index, const QImage& picture) {
    Page& page = m_pages[size_t(index)];
    // A non-null QImage has a width above zero, so this test also protects the divisions by the
    // picture's width.
    if (picture.isNull() || !page.image) {
        page.failed = true;
        return;
    }
    const QSizeF area = m_picScrollView->frame().size();
    // Fits the picture to the page's width and keeps its proportions. A 1200 x 900 picture in a
    // 320 x 460 area becomes 900 * 320 / 1200 = 240 high, its top at (460 - 240) / 2 - 30 = 80,
    // with 1200 / 320 = 3.75 picture pixels per point.
    const double height = double(picture.height()) * area.width() / double(picture.width());
    page.image->setImage(kit::Image(picture, double(picture.width()) / area.width()));
    page.image->setFrame(QRectF(0, (area.height() - height) / 2 - 30, area.width(), height));
    page.image->setHidden(false);
}

// Gives up the picture but keeps the views. The zoom is reset here because makePage sets it only
// when it builds them. Pages that were never made have null pointers, hence the tests.
void ReportContentViewController::releasePage(int index) {
    Page& page = m_pages[size_t(index)];
    page.ticket.reset();
    page.failed = false;
    if (page.scroll) page.scroll->setZoomScale(1);
    if (page.image) {
        page.image->setImage(kit::Image());
        page.image->setHidden(true);
    }
}

kit::ScrollView* ReportContentViewController::pageView(int index) const {
    if (index < 0 || index >= int(m_pages.size())) return nullptr;
    return m_pages[size_t(index)].scroll;
}

kit::ImageView* ReportContentViewController::pageImageView(int index) const {
    if (index < 0 || index >= int(m_pages.size())) return nullptr;
    return m_pages[size_t(index)].image;
}

// Looks at the images themselves, so pages that are loading, failed or released are not counted.
int ReportContentViewController::decodedPageCount() const {
    return int(std::count_if(m_pages.begin(), m_pages.end(),
                             [](const Page& page) { return page.image && !page.image->image().isNull(); }));
}

// False for an index outside the list and for a page still loading. A release or a new attempt
// clears the mark.
bool ReportContentViewController::pageFailed(int index) const {
    return index >= 0 && index < int(m_pages.size()) && m_pages[size_t(index)].failed;
}

void ReportContentViewController::scrollViewDidScroll(kit::ScrollView* scrollView) {
    // Moving around inside a zoomed page also ends up here and must not change the page number.
    if (scrollView != m_picScrollView) return;
    const double width = m_picScrollView->frame().width();
    // With no pages the upper bound below would be -1, and std::clamp requires bounds in order.
    // The width is a divisor.
    if (width <= 0 || m_pages.empty()) return;
    // The fraction is cut off: at a width of 320 an offset of 639 is still page 1, and 640 is page
    // 2.
    const int page = std::clamp(int(m_picScrollView->contentOffset().x() / width), 0, int(m_pages.size()) - 1);
    m_pageControl->setCurrentPage(page);
    // Many offsets fall on one page, so pictures are loaded and released only when the number
    // changes.
    if (page == m_currentPage) return;
    m_currentPage = page;
    showPagesNear(page);
}

// The strip itself does not zoom. For a page's scroll view the answer is that page's picture.
QWidget* ReportContentViewController::viewForZoomingInScrollView(kit::ScrollView* scrollView) {
    if (scrollView == m_picScrollView) return nullptr;
    for (const Page& page : m_pages)
        if (page.scroll == scrollView) return page.image;
    return nullptr;
}

// ---- text ----

void ReportContentViewController::startTextTask() {
    ui::MixProgressHUD::show(QStringLiteral("正在加载..."));
    if (!m_reportTask) m_reportTask = std::make_unique<ReportTask>();
    // The entry is tested again because this method is public and can be called without
    // requestPictures; the id is then an empty QVariant.
    m_reportTask->reportTaskWithParams(
        {{QStringLiteral("reportId"), m_items ? m_items->reportId : QVariant()}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (net::TaskBase::codeAndFlagZero(result)) {
                if (const ReportPtr report = kit::unwrap<Report>(data)) loadTextData(report);
                return;
            }
            const QString message = messageOf(result);
            ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("请求失败") : message);
        }));
}

// Runs like startTextTask, but through the check-up task and with the hospital's id as a second
// parameter.
void ReportContentViewController::startJianchaTextTask() {
    ui::MixProgressHUD::show(QStringLiteral("正在加载..."));
    if (!m_jianchaTask) m_jianchaTask = std::make_unique<ReportJianchaTask>();
    m_jianchaTask->textTaskWithParams(
        {{QStringLiteral("reportId"), m_items ? m_items->reportId : QVariant()},
         {QStringLiteral("hospitalId"), m_hospitalId}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (net::TaskBase::codeAndFlagZero(result)) {
                if (const ReportPtr report = kit::unwrap<Report>(data)) loadTextData(report);
                return;
            }
            const QString message = messageOf(result);
            ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("请求失败") : message);
        }));
}

void ReportContentViewController::loadTextData(const ReportPtr& report) {
    m_bgView->setHidden(false);
    m_reportContentTable->setHidden(false);
    m_picScrollView->setHidden(true);
    m_pageControl->setHidden(true);
    m_report = report;
    m_nameLabel->setText(QStringLiteral("姓名:%1").arg(kit::stringValue(report->userName)));
    m_gender->setText(QStringLiteral("性别:%1").arg(kit::stringValue(report->sex)));
    m_age->setText(QStringLiteral("年龄:%1").arg(kit::stringValue(report->age)));
    m_doctor->setText(QStringLiteral("主治医生:%1").arg(kit::stringValue(report->doctorName)));
    // Filled in while still hidden, as is the report name: opening the panel only reveals and
    // places them.
    m_date->setText(QStringLiteral("送检日期:%1").arg(kit::stringValue(report->samplingTime)));
    m_diagnosis->setText(QStringLiteral("临床诊断:%1").arg(kit::stringValue(report->diagnosis)));
    m_reportName->setText(QStringLiteral("项目名称:%1").arg(m_items ? m_items->reportName : QString()));
    m_arrowButton->setHidden(false);
    // One row per group, so a row number is an index into this list. It has to be set before
    // reloadData, as the table's data methods read from it.
    m_reportContentList = report->titles();
    m_reportContentTable->reloadData();
    m_reportContentTable->setTableHeaderView(headerView());
}

// Built at the first call and reused afterwards. Should the view be destroyed, the QPointer
// becomes null and the next call builds it anew.
kit::View* ReportContentViewController::headerView() {
    if (m_headerView) return m_headerView;
    const double width = view()->frame().width();
    m_headerView = new kit::View(QRectF(0, 0, width, 30));
    m_headerView->setBackgroundColor(Qt::transparent);
    auto label = [this](const QRectF& frame, const QString& text) {
        auto* l = new kit::Label(frame, m_headerView);
        l->setBackgroundColor(Qt::transparent);
        l->setFont(kit::systemFont(13));
        l->setText(text);
        return l;
    };
    label(QRectF(10, 0, 30, 30), QStringLiteral("注："));
    const QList<ReportResultMarker>& markers = ReportResultMarker::all();
    for (qsizetype i = 0; i < markers.size(); ++i) {
        // Each marker takes a 46-point step. Marker 2 starts at 40 + 92 = 132, is 13 wide, and its
        // legend runs from 145 to 175, just short of marker 3 at 178.
        const double x = 40 + 46.0 * double(i);
        const double w = i < 2 ? 9.75 : 13;
        auto* image = new kit::ImageView(QRectF(x, 8.5, w, 13), m_headerView);
        image->setContentMode(kit::ContentMode::AspectFit);
        image->setImage(kit::Image::named(markers.at(i).image));
        label(QRectF(x + w, 0, 30, 30), markers.at(i).legend);
    }
    label(QRectF(width - 90, 0, 80, 30), ReportResultMarker::normalLegend());
    return m_headerView;
}

void ReportContentViewController::showOrHiddenHeader() {
    // The tag says what the panel is from the tap on (1: expanded), and the
    // arrow turns to the angle of that state: a second tap during the turn
    // closes the panel again and turns the arrow back.
    const bool expand = m_arrowButton->tag() == 0;
    m_arrowButton->setTag(expand ? 1 : 0);
    // The new layout applies at once; only the arrow's turn is animated.
    resetLocation(expand);
    // The QPointer lets the animation step find out that the button has been destroyed in the
    // meantime.
    QPointer<kit::Button> button = m_arrowButton;
    kit::View::animate(0.3, [button, expand] {
        if (button) button->setTransform(expand ? QTransform().rotate(180) : QTransform());
    });
    m_arrowButton->setImage(kit::Image::named(QStringLiteral("close_normal.svg")));
    m_arrowButton->setImage(kit::Image::named(QStringLiteral("close_press.svg")), kit::ControlState::Highlighted);
}

// Places the panel's lines from the diagnosis downwards. Each frame is derived from the one above
// it, so the order of the steps matters.
void ReportContentViewController::resetLocation(bool expanded) {
    const double width = view()->frame().width();
    const QRectF diagnosis = m_diagnosis->frame();
    if (expanded) {
        m_diagnosis->setNumberOfLines(0);
        m_diagnosis->setLineBreakMode(kit::LineBreakMode::WordWrap);
        // The text is measured at the label's present width, and a very long diagnosis is cut off
        // at 200 points so that the panel stays bounded.
        const double height = std::min(200.0, kit::TextMeasurer::shared()
                                                  .boundingSize(m_diagnosis->text(), m_diagnosis->font(), diagnosis.width())
                                                  .height());
        m_diagnosis->setFrame(QRectF(diagnosis.x(), diagnosis.y(), diagnosis.width(), height));
        m_date->setHidden(false);
        m_reportName->setHidden(false);
    } else {
        m_diagnosis->setNumberOfLines(1);
        m_diagnosis->setLineBreakMode(kit::LineBreakMode::TruncateTail);
        m_diagnosis->setFrame(QRectF(diagnosis.x(), diagnosis.y(), diagnosis.width(), 15));
        m_date->setHidden(true);
        m_reportName->setHidden(true);
        m_arrowButton->setFrame(QRectF(diagnosis.x(), diagnosis.y() + 20, width - 20, 15));
    }
    // Read again because the earlier copy still holds the height from before the change.
    const QRectF d = m_diagnosis->frame();
    m_date->setFrame(QRectF(d.x(), d.bottom() + 10, width - 20, 15));
    m_reportName->setFrame(QRectF(d.x(), m_date->frame().bottom() + 10, width - 20, 15));
    // The open panel has its arrow under the report name, which must therefore be placed first;
    // the closed one has it right under the diagnosis.
    if (expanded) m_arrowButton->setFrame(QRectF(d.x(), m_reportName->frame().y() + 20, width - 20, 15));
    const QRectF panel = m_bgView->frame();
    // The panel ends at the arrow's lower edge. With a diagnosis 36 high at y = 60, the date
    // starts at 106, the report name at 131 and the arrow at 151, so the panel becomes 166 high.
    m_bgView->setFrame(QRectF(panel.x(), panel.y(), panel.width(), m_arrowButton->frame().bottom()));
}

kit::TableViewCell* ReportContentViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    // The cast relies on the factory registered in buildTextView, which makes ReportContentCell
    // objects for this identifier.
    auto* cell = static_cast<ReportContentCell*>(table->dequeueReusableCell(contentCellIdentifier()));
    // value() gives a null group for a row outside the list, and the cell then shows an empty
    // heading and no results.
    cell->setReportContent(m_reportContentList.value(ip.row));
    return cell;
}

// Uses the same lookup as cellForRow, so a row without a group is 35 high.
double ReportContentViewController::heightForRow(kit::TableView*, const kit::IndexPath& ip) {
    return ReportContentCell::heightFor(m_reportContentList.value(ip.row));
}

// Rows lead nowhere, so the selection is taken back at once.
void ReportContentViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
}

} // namespace records

/*
 * Shows a hospital's contact card and, below it, its introduction as HTML in a table. The record
 * comes from the page parameters at each appearance. The web view sits inside the introduction
 * cell and does not scroll itself, so its measured content height sets the row height: a finished
 * load or a changed height resizes it and reloads the table, which asks for the heights again.
 */
#include "HospitalInfoViewController.h"

#include "ui/Theme.h"

#include "NavigationHospitalBriefCell.h"

#include "kit/ui/Label.h"

namespace home {

namespace {
const QColor kHospitalInfoBackground(235, 237, 240);   // RGB(235, 237, 240)

// Makes a new view at each call, because a view can sit in just one parent and both cells need a
// background.
QWidget* whiteBackground() {
    auto* v = new kit::View;
    v->setBackgroundColor(Qt::white);
    return v;
}
} // namespace

// The table and the web view were given this object as delegate, so they are detached before it
// goes. Either may be null if its view was never made.
HospitalInfoViewController::~HospitalInfoViewController() {
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_webView) m_webView->setDelegate(nullptr);
}

void HospitalInfoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("医院导航"));
    view()->setBackgroundColor(kHospitalInfoBackground);
    constexpr double top = ui::theme::kTopBarHeight;
    m_tableView = new kit::TableView(QRectF(10, top, view()->frame().width() - 20, view()->frame().height() - top),
                                     kit::TableView::Style::Plain, view());
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_tableView->setShowsVerticalScrollIndicator(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void HospitalInfoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Read again at each appearance, so a record passed in later replaces the earlier one.
    m_hospital = kit::unwrap<Hospital>(parameters().value(QStringLiteral("Hospital")));
    if (!m_hospital) {
        if (m_tableView) m_tableView->hide();
        return;
    }
    // A web view that already exists would keep the old text; one not yet made loads its text in
    // webView() when the table asks for rows.
    if (m_webView) m_webView->loadHtml(m_hospital->hospitalIntroduction);
    if (m_tableView) {
        m_tableView->show();
        m_tableView->reloadData();
    }
}

// Made on first use, as its width derives from the table's: a 300 point table gives 290. The
// height starts at 1 until the content is measured. Returns null while there is no table.
kit::WebView* HospitalInfoViewController::webView() {
    if (!m_webView && m_tableView) {
        m_webView = new kit::WebView(QRectF(5, 20, m_tableView->frame().width() - 10, 1));
        m_webView->setDelegate(this);
        m_webView->setScrollEnabled(false);
        // The rendered height is measured after the load has finished.
        m_webView->onContentHeightChanged = lifetime().guard([this](double) {
            if (m_webView) webViewDidFinishLoad(m_webView);
        });
        // The table may ask for rows before viewWillAppear() has set the record.
        if (!m_hospital) m_hospital = kit::unwrap<Hospital>(parameters().value(QStringLiteral("Hospital")));
        m_webView->loadHtml(m_hospital ? m_hospital->hospitalIntroduction : QString());
    }
    return m_webView;
}

// One card is kept and refilled at each call, so heightForRow() measures it with the current
// record.
NavigationContactCell* HospitalInfoViewController::cardCell() {
    if (!m_card) {
        m_card = new NavigationContactCell(QStringLiteral("NavigationContactCell"), QSizeF(m_tableView->frame().width(), 125));
        m_card->setBackgroundView(whiteBackground());
        m_card->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
    }
    m_card->setDelegate(this);
    m_card->setContantCell(m_hospital);
    return m_card;
}

kit::TableViewCell* HospitalInfoViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.section == 0) return cardCell();
    if (!m_brief) {
        m_brief = new NavigationHospitalBriefCell(QStringLiteral("NavigationHospitalBriefCell"), QSizeF(table->frame().width(), 275));
        m_brief->setBackgroundView(whiteBackground());
        m_brief->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        auto* caption = new kit::Label(QRectF(10, 0, table->frame().width() - 15, 20), m_brief->contentView());
        caption->setFont(ui::theme::bodyFont());
        caption->setText(QStringLiteral("医院简介"));
    }
    if (kit::WebView* web = webView()) {
        m_brief->contentView()->addSubview(web);
        web->show();
    }
    return m_brief;
}

// The introduction row is the web view's top offset plus its content: 20 + 400 gives 420. Without
// a web view, the 20 points of the caption remain.
double HospitalInfoViewController::heightForRow(kit::TableView*, const kit::IndexPath& ip) {
    if (ip.section == 0) return cardCell()->cellHeight();
    kit::WebView* web = webView();
    return web ? web->frame().y() + web->contentHeight() : 20;
}

// An empty, transparent header that leaves a gap above a section.
QWidget* HospitalInfoViewController::viewForHeader(kit::TableView*, int) {
    auto* header = new kit::View(QRectF(0, 0, 10, 10));
    header->setBackgroundColor(Qt::transparent);
    return header;
}

// Also called when the content height changes. The frame is set before the reload; the reload
// reuses the existing web view without loading its HTML again, so it does not set off another
// load.
void HospitalInfoViewController::webViewDidFinishLoad(kit::WebView* web) {
    web->setFrame(QRectF(5, 20, web->frame().width(), web->contentHeight()));
    if (m_tableView) m_tableView->reloadData();
}

} // namespace home

/*
 * Builds the page once in viewDidLoad() with provisional frames, then fills it from two sources at
 * each appearance. The department part comes straight from the page parameters, the doctor card
 * from the expert request's reply. Either can be filled first, because both end in layoutCard(),
 * which works out the positions again from the texts and frames currently set. The views must
 * exist before either fill runs.
 */
#include "DepartmentDetailViewController.h"

#include "ExpertTask.h"

#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/ui/TextMeasurer.h"

namespace {
// The content starts below the top bar, so the scroll view is that much shorter than the page.
constexpr double kTop = ui::theme::kTopBarHeight;
constexpr double kTextWidth = 290;

// Height of the text wrapped at kTextWidth, rounded up so that a fractional height doesn't cut off
// the last line.
double heightOf(const QString& text, const QFont& font) {
    return std::ceil(kit::TextMeasurer::shared().boundingSize(text, font, kTextWidth).height());
}

// Makes a label and adds it to the parent if there is one; with null the caller has to add it.
kit::Label* label(const QRectF& frame, double size, const QColor& color, kit::View* parent) {
    auto* l = new kit::Label(frame);
    l->setFont(kit::systemFont(size));
    l->setTextColor(color);
    if (parent) parent->addSubview(l);
    return l;
}
} // namespace

DepartmentDetailViewController::DepartmentDetailViewController() = default;
DepartmentDetailViewController::~DepartmentDetailViewController() = default;

void DepartmentDetailViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setDefaultBackBtn();
    setTitle(kit::stringValue(parameters().value(QStringLiteral("hospDeptName"))));
    const QRectF bounds = view()->bounds();
    m_scrollView = new kit::ScrollView(QRectF(0, kTop, bounds.width(), bounds.height() - kTop));
    m_scrollView->setBackgroundColor(kit::rgb(230, 230, 230));
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBounces(false);
    view()->addSubview(m_scrollView);

    m_pictureUrlImage = new kit::ImageView(QRectF(0, 0, bounds.width(), 260));
    m_pictureUrlImage->setContentMode(kit::ContentMode::AspectFill);
    // AspectFill lets a picture of other proportions spill over its frame; clipping keeps it off
    // the introduction below.
    m_pictureUrlImage->setClipsToBounds(true);
    m_scrollView->addSubview(m_pictureUrlImage);
    // Zero high until fillDepartment() measures the text. It starts at 270, 10 below the picture's
    // end at 260.
    m_deptIntroduction = label(QRectF(15, 270, kTextWidth, 0), 14, kit::rgb(80, 80, 80), nullptr);
    m_deptIntroduction->setNumberOfLines(0);
    m_deptIntroduction->setLineBreakMode(kit::LineBreakMode::WordWrap);
    m_scrollView->addSubview(m_deptIntroduction);

    // The card's top and height here are provisional; layoutCard() sets both from the texts.
    m_personView = new kit::View(QRectF(10, 275, 300, 300));
    m_personView->setBackgroundColor(Qt::white);
    m_personView->setCornerRadius(4);
    m_personView->setBorderWidth(1);
    m_personView->setBorderColor(kit::rgb(210, 210, 210));
    m_scrollView->addSubview(m_personView);
    m_doctorPhoto = new kit::ImageView(QRectF(10, 10, 70, 70));
    m_personView->addSubview(m_doctorPhoto);
    m_doctorPhoto->setContentMode(kit::ContentMode::AspectFill);
    m_doctorPhoto->setCircular(true);
    m_doctorName = label(QRectF(95, 12, 190, 24), 17, kit::rgb(51, 51, 51), m_personView);
    m_depatmentName = label(QRectF(95, 40, 190, 20), 13, Qt::gray, m_personView);
    m_slogan = label(QRectF(10, 95, 280, 40), 14, ui::theme::accent(), m_personView);
    m_slogan->setNumberOfLines(2);
    m_introduction = label(QRectF(10, 160, kTextWidth, 0), 14, kit::rgb(110, 110, 110), m_personView);
    m_introduction->setNumberOfLines(0);
    m_introduction->setLineBreakMode(kit::LineBreakMode::WordWrap);
    m_sprechstunde = label(QRectF(10, 180, 70, 25), 14, ui::theme::accent(), m_personView);
    m_sprechstunde->setText(QStringLiteral("门诊时间"));
    m_openRuleDes = label(QRectF(10, 205, 280, 25), 14, kit::rgb(110, 110, 110), m_personView);
    // Gives the card a consistent layout before any data has arrived.
    layoutCard();
}

void DepartmentDetailViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    // Created at the first appearance and used again at later ones.
    if (!m_expertTask) m_expertTask = std::make_unique<ExpertTask>();
    m_expertTask->startExpertTaskWithParams(
        {{QStringLiteral("hospDeptId"), parameters().value(QStringLiteral("hospDeptId"))}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            // Comes before the outcome is looked at, so success, failure and the silent return
            // below all end the progress display.
            ui::MixProgressHUD::dismiss();
            // Success needs both the code and the flag to be zero.
            const bool ok = net::Result::codeOf(result) == 0 && net::Result::flagOf(result) == 0;
            if (!ok) {
                // This code ends the request without a message, and the page keeps what it shows.
                if (net::Result::codeOf(result) == -9999) return;
                // The result may be null, in which case the general failure text is used.
                const QString message = result ? result->message() : QString();
                ui::MixProgressHUD::showError(message.isEmpty() ? QStringLiteral("加载失败") : message, 0.3);
                return;
            }
            if (!kit::isList(data)) return;
            // The whole list is kept, but the card shows its first entry alone.
            m_list = net::modelsOf<doctors::Expert>(data);
            if (!m_list.isEmpty()) fillDoctor(m_list.first());
        }));
    if (m_scrollView) m_scrollView->setContentOffset(QPointF(0, 0));
    // Runs without waiting for the reply, as the department's texts are already in the parameters.
    if (isPush() && parameters().contains(QStringLiteral("hospDeptIntroduction"))) fillDepartment();
}

void DepartmentDetailViewController::fillDepartment() {
    setTitle(kit::stringValue(parameters().value(QStringLiteral("hospDeptName"))));
    // The introduction arrives as markup; the page shows its text.
    const QString intro = util::StrUtils::filterHTML(kit::stringValue(parameters().value(QStringLiteral("hospDeptIntroduction"))));
    m_deptIntroduction->setText(intro);
    // The frame has to be set before layoutCard(), which places the card under this label's bottom
    // edge.
    m_deptIntroduction->setFrame(QRectF(15, 270, kTextWidth, heightOf(intro, m_deptIntroduction->font())));
    m_pictureUrlImage->setImageUrl(kit::stringValue(parameters().value(QStringLiteral("pictureUrl"))));
    layoutCard();
}

// A null expert changes nothing. Otherwise every text is replaced before the new layout, since the
// card's height depends on the introduction.
void DepartmentDetailViewController::fillDoctor(const doctors::ExpertPtr& expert) {
    if (!expert) return;
    m_doctorPhoto->setImageUrl(kit::stringValue(expert->doctorPhoto));
    m_doctorName->setText(kit::stringValue(expert->doctorName));
    m_depatmentName->setText(kit::stringValue(expert->departmentName));
    m_slogan->setText(kit::stringValue(expert->slogan));
    m_introduction->setText(kit::stringValue(expert->introduction));
    m_openRuleDes->setText(kit::stringValue(expert->openRuleDes));
    layoutCard();
}

// Stacks the card from top to bottom, then places it under the department introduction and sizes
// the scroll area. It reads the labels' present texts and frames, so it must run after each change
// to either introduction.
void DepartmentDetailViewController::layoutCard() {
    const double introHeight = heightOf(m_introduction->text(), m_introduction->font());
    m_introduction->setFrame(QRectF(10, 160, kTextWidth, introHeight));
    m_sprechstunde->setFrame(QRectF(10, m_introduction->frame().bottom() + 20, 70, 25));
    // The times start 10 points above the caption's bottom, on its line.
    m_openRuleDes->setFrame(QRectF(10, m_sprechstunde->frame().bottom() - 10, 280, 25));
    // Adds up to introHeight + 255. With an introduction 100 high, the caption spans 280 to 305,
    // the times 295 to 320, and the card is 355 high, leaving 35 below the times.
    const double cardHeight = introHeight + 165 + 20 + 25 + 10 + 25 + 10;
    const double deptHeight = m_deptIntroduction->frame().height();
    m_personView->setFrame(QRectF(10, m_deptIntroduction->frame().bottom() + 5, 300, cardHeight));
    // The 275 is the card's top without the department text: 270 plus the gap of 5. With that text
    // 40 high and a card of 355, the card ends at 670 and the content at 750, which leaves 80 free
    // below it.
    m_scrollView->setContentSize(QSizeF(320, 275 + deptHeight + cardHeight + 80));
}

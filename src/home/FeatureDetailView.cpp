/*
 * Builds a department page of fixed width from data given at construction. The parts are stacked
 * from top to bottom, each placed at the measured bottom of the one before, so the scroll view
 * must exist first, the department part must precede the expert part, and the content size comes
 * last. Only the banner and the expert's photo arrive afterwards, into frames that already have
 * their size, so they move nothing. Later layout passes resize the scroll view alone.
 */
#include "FeatureDetailView.h"

#include "util/StrUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMeasurer.h"

namespace home {

namespace {
const QString kBannerName = QStringLiteral("0@2x.jpg");

// Through addSubview: in the scroll view that puts it into the content.
kit::Label* label(const QRectF& frame, kit::View* parent, double fontSize, const QString& text = {}) {
    auto* l = new kit::Label(frame);
    parent->addSubview(l);
    l->setFont(kit::boldSystemFont(fontSize));
    l->setTextAlignment(Qt::AlignLeft);
    l->setText(text);
    return l;
}

kit::Label* blackLabel(const QRectF& frame, kit::View* parent, double fontSize) {
    kit::Label* l = label(frame, parent, fontSize);
    l->setTextColor(Qt::black);
    return l;
}

// The introduction as the department's page shows it: the back-end's text
// may carry markup, which is not shown as such.
QString shownText(const QString& introduction) { return util::StrUtils::filterHTML(introduction).trimmed(); }
} // namespace

FeatureDetailView::FeatureDetailView(std::shared_ptr<net::List> data, const QString& hospDeptIntroduction,
                                     QWidget* parent)
    : kit::View(QRectF(), parent), m_data(std::move(data)), m_hospDeptIntroduction(hospDeptIntroduction) {
    if (m_data) {
        const QVariantList items = m_data->items.toList();
        // Without a list, or with an empty one, there is no expert, and buildExpertPart leaves the
        // texts about the expert blank.
        if (!items.isEmpty()) m_expert = kit::unwrap<doctors::Expert>(items.last());
    }
    m_scrollView = new kit::ScrollView(QRectF(), this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(kit::rgb(255, 59, 48));   // the system's red
    buildDepartmentPart();
    buildExpertPart();
    // The width stays 320 whatever the view's own width. With no introduction and no expert the
    // height is 345 + 235 = 580.
    m_scrollView->setContentSize(QSizeF(kContentWidth, m_expertView->frame().bottom()));
}

FeatureDetailView::~FeatureDetailView() = default;

double FeatureDetailView::textHeight(const QString& text, const QFont& font, double width) {
    return kit::TextMeasurer::shared().boundingSize(text, font, width, 0, kit::LineBreakMode::WordWrap).height();
}

void FeatureDetailView::buildDepartmentPart() {
    m_titleDeptLabel = label(QRectF(60, 83, 200, 37), m_scrollView, 15, QStringLiteral("科室介绍"));
    m_titleDeptLabel->setTextAlignment(Qt::AlignHCenter);

    m_deptBannerImageView = new kit::ImageView(QRectF(15, 120, 290, 140));
    m_scrollView->addSubview(m_deptBannerImageView);
    // The bundle's picture is decoded on a worker, not while the page is built.
    kit::DispatchQueue::global().async([alive = lifetime().token(), view = m_deptBannerImageView] {
        const kit::Image banner = kit::Image::fromFile(kBannerName);
        kit::async([alive, view, banner] {
            // The page may be destroyed while the file is being decoded, so both the lifetime
            // token and the weak pointer are checked before the view is touched.
            if (alive.alive() && view) view->setImage(banner);
        });
    });

    m_deptTextLabel = blackLabel(QRectF(15, 263, 289, kDefaultTextHeight), m_scrollView, 13);
    m_deptTextLabel->setNumberOfLines(0);
    m_deptTextLabel->setLineBreakMode(kit::LineBreakMode::WordWrap);
    // Filtered and trimmed before the test below, so an introduction of nothing but spaces counts
    // as empty.
    const QString text = shownText(m_hospDeptIntroduction);
    // With no text the label keeps its default height of 82 and ends at 263 + 82 = 345. A text 200
    // high makes it end at 463, and the expert part starts there.
    if (!text.isEmpty()) {
        QRectF f = m_deptTextLabel->frame();
        f.setHeight(textHeight(text, m_deptTextLabel->font(), f.width()));
        m_deptTextLabel->setFrame(f);
        m_deptTextLabel->setText(text);
    }
}

void FeatureDetailView::buildExpertPart() {
    // Starts with height 0, because its height is known only after the expert's introduction has
    // been measured; it is set at the end. The views inside use coordinates relative to this part.
    m_expertView = new kit::View(QRectF(10, m_deptTextLabel->frame().bottom(), 300, 0));
    m_scrollView->addSubview(m_expertView);
    m_titleDoctorLabel = label(QRectF(10, 14, 71, 21), m_expertView, 15, QStringLiteral("走进专家"));
    m_doctorHeadImageView = new kit::ImageView(QRectF(10, 60, 60, 70));
    m_expertView->addSubview(m_doctorHeadImageView);
    m_doctorDeptlabel = blackLabel(QRectF(126, 70, 52, 20), m_expertView, 13);
    m_doctorNameLabel = blackLabel(QRectF(80, 66, 53, 21), m_expertView, 18);
    m_doctorSloganLabel = blackLabel(QRectF(80, 86, 216, 43), m_expertView, 13);
    m_doctorIntroductionLabel = blackLabel(QRectF(10, 148, 289, 45), m_expertView, 13);
    m_doctorIntroductionLabel->setNumberOfLines(0);
    m_doctorIntroductionLabel->setLineBreakMode(kit::LineBreakMode::WordWrap);
    // Without an expert the headings still show, and the introduction label keeps its 45 points.
    if (m_expert) {
        m_doctorHeadImageView->setImageUrl(kit::stringValue(m_expert->doctorPhoto));
        m_doctorDeptlabel->setText(kit::stringValue(m_expert->departmentName));
        m_doctorNameLabel->setText(kit::stringValue(m_expert->doctorName));
        m_doctorSloganLabel->setText(kit::stringValue(m_expert->slogan));
        const QString introduction = kit::stringValue(m_expert->introduction);
        QRectF f = m_doctorIntroductionLabel->frame();
        // Measured at the label's own width of 289 with its own font, so the frame holds each
        // wrapped line. Unlike the department's text, an empty introduction is measured too and
        // gets no default height.
        f.setHeight(textHeight(introduction, m_doctorIntroductionLabel->font(), f.width()));
        m_doctorIntroductionLabel->setFrame(f);
        m_doctorIntroductionLabel->setText(introduction);
    }
    // Placed only after the introduction has its final height, since this heading and the hours
    // below it hang from its bottom edge. At the default height they start at 148 + 45 = 193 and
    // 193 + 21 = 214.
    m_time = label(QRectF(10, m_doctorIntroductionLabel->frame().bottom(), 71, 21), m_expertView, 13,
                   QStringLiteral("门诊时间"));
    m_openRuleDesLabel = blackLabel(QRectF(10, m_time->frame().bottom(), 283, 21), m_expertView, 13);
    if (m_expert) m_openRuleDesLabel->setText(kit::stringValue(m_expert->openRuleDes));
    QRectF part = m_expertView->frame();
    // Closes the part at the end of the clinic hours, 214 + 21 = 235 at the default height. The
    // constructor reads this bottom edge for the content size, so it must be set before
    // buildExpertPart returns.
    part.setHeight(m_openRuleDesLabel->frame().bottom());
    m_expertView->setFrame(part);
}

void FeatureDetailView::layoutSubviews() {
    // Only the visible window follows the view's size; the content keeps the positions computed at
    // construction and is not wrapped again for another width.
    if (m_scrollView) m_scrollView->setFrame(bounds());
}

} // namespace home
